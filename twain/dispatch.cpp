/*
 * Finds the handler for a triplet by data group and data argument type in a fixed table and
 * returns that handler's code. Before the call, DispatchTriplet asks TripletNeedsData whether the
 * message uses the data pointer, so handlers can dereference it for those messages without a null
 * test. The message plays no part in the lookup; judging it is left to the handler. Refusals made
 * here leave their condition code in the context.
 */
#include "dispatch.h"

#include <initializer_list>

#include "handlers.h"

namespace {

using Handler = TW_UINT16 (*)(SourceContext&, const Triplet&);

// A pair of dg and dat should occur once in the table, because the search stops at the first
// match.
struct Route {
    TW_UINT32 dg;
    TW_UINT16 dat;
    Handler handler;
};

// DAT_EVENT, DAT_PARENT and the colour-response and JPEG triplets have no
// route; MSG_PROCESSEVENT is answered by the entry point before routing.
constexpr Route kRoutes[] = {
    {DG_CONTROL, DAT_CAPABILITY, HandleCapability},
    {DG_CONTROL, DAT_ENTRYPOINT, HandleEntryPoint},
    {DG_CONTROL, DAT_IDENTITY, HandleIdentity},
    {DG_CONTROL, DAT_PENDINGXFERS, HandlePendingXfers},
    {DG_CONTROL, DAT_SETUPMEMXFER, HandleSetupMemXfer},
    {DG_CONTROL, DAT_SETUPFILEXFER, HandleSetupFileXfer},
    {DG_CONTROL, DAT_STATUS, HandleStatus},
    {DG_CONTROL, DAT_USERINTERFACE, HandleUserInterface},
    {DG_CONTROL, DAT_XFERGROUP, HandleXferGroup},
    {DG_IMAGE, DAT_IMAGEINFO, HandleImageInfo},
    {DG_IMAGE, DAT_IMAGELAYOUT, HandleImageLayout},
    {DG_IMAGE, DAT_IMAGEMEMXFER, HandleImageMemXfer},
    {DG_IMAGE, DAT_IMAGENATIVEXFER, HandleImageNativeXfer},
    {DG_IMAGE, DAT_IMAGEFILEXFER, HandleImageFileXfer},
    {DG_IMAGE, DAT_PALETTE8, HandlePalette8},
};

bool IsOneOf(TW_UINT16 msg, std::initializer_list<TW_UINT16> messages) {
    for (TW_UINT16 m : messages)
        if (m == msg) return true;
    return false;
}

}  // namespace

// Has to keep step with the handlers: a message that answers false here reaches its handler even
// with a null pointer. MSG_OPENDS with null is refused, for example, while MSG_CLOSEDS with null
// goes through.
bool TripletNeedsData(const Triplet& t) {
    if (t.DG == DG_CONTROL) {
        switch (t.DAT) {
            // True for any message, since HandleCapability reads the capability's Cap before it
            // looks at the message.
            case DAT_CAPABILITY: return true;
            case DAT_ENTRYPOINT: return IsOneOf(t.MSG, {MSG_GET, MSG_SET});
            case DAT_IDENTITY: return IsOneOf(t.MSG, {MSG_GET, MSG_OPENDS});
            case DAT_STATUS: return t.MSG == MSG_GET;
            case DAT_PENDINGXFERS: return IsOneOf(t.MSG, {MSG_GET, MSG_ENDXFER, MSG_RESET});
            case DAT_SETUPMEMXFER: return t.MSG == MSG_GET;
            case DAT_SETUPFILEXFER: return IsOneOf(t.MSG, {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_SET});
            // MSG_DISABLEDS is left out, so a null pointer does not stop an application from
            // disabling.
            case DAT_USERINTERFACE: return t.MSG == MSG_ENABLEDS;
            case DAT_XFERGROUP:
                return IsOneOf(t.MSG, {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_GETFIRST, MSG_GETNEXT, MSG_RESET});
            default: return false;
        }
    }
    if (t.DG == DG_IMAGE) {
        switch (t.DAT) {
            case DAT_IMAGEINFO: return t.MSG == MSG_GET;
            case DAT_IMAGELAYOUT: return IsOneOf(t.MSG, {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT});
            case DAT_IMAGEMEMXFER: return true;
            case DAT_IMAGENATIVEXFER: return t.MSG == MSG_GET;
            case DAT_PALETTE8: return t.MSG == MSG_GET;
            // DAT_IMAGEFILEXFER has a route but ends here, so its handler may be given null.
            default: return false;
        }
    }
    return false;
}

TW_UINT16 DispatchTriplet(SourceContext& context, const Triplet& triplet) {
    for (const Route& route : kRoutes) {
        if (route.dg != triplet.DG || route.dat != triplet.DAT) continue;
        // Refused before the handler runs, so nothing is read or changed.
        if (triplet.pData == nullptr && TripletNeedsData(triplet)) return Fail(context, TWCC_BADVALUE);
        return route.handler(context, triplet);
    }
    return Fail(context, TWCC_BADPROTOCOL);
}
