// An opened source and DAT_CAPABILITY calls on it, as an application makes them.
#pragma once

#include "container_bytes.h"
#include "source_fixture.h"

class CapsFixture : public SourceFixture {
protected:
    void SetUp() override {
        SourceFixture::SetUp();
        Open();
    }

    TW_UINT16 Capability(TW_UINT16 msg, TW_CAPABILITY& capability) {
        return Call(DG_CONTROL, DAT_CAPABILITY, msg, &capability);
    }

    // Asks for `capId` with `msg`; the reply block is copied into `block` and
    // freed, and the condition code read back.
    struct Reply {
        TW_UINT16 rc;
        TW_UINT16 condition;
        TW_UINT16 conType;
        bool handedBlock;
        Bytes block;
    };
    Reply Ask(TW_UINT16 capId, TW_UINT16 msg) {
        TW_CAPABILITY capability = {capId, 0, nullptr};
        Reply reply;
        reply.rc = Capability(msg, capability);
        reply.condition = Condition();
        reply.conType = capability.ConType;
        reply.handedBlock = capability.hContainer != nullptr;
        reply.block = TakeReply(capability);
        return reply;
    }

    // Sends `bytes` as the application's container with MSG_SET; the block
    // stays the application's and is freed here.
    TW_UINT16 Set(TW_UINT16 capId, const Bytes& bytes, TW_UINT16* condition = nullptr) {
        TW_CAPABILITY capability = {capId, TWON_ONEVALUE, MakeBlock(bytes)};
        HGLOBAL sent = capability.hContainer;
        TW_UINT16 rc = Capability(MSG_SET, capability);
        TW_UINT16 cc = Condition();
        if (condition != nullptr) *condition = cc;
        EXPECT_EQ(V(capability.hContainer), sent);
        GlobalFree(sent);
        return rc;
    }

    // Closes the source and opens it again for an application of another protocol version.
    void ReopenAs(TW_UINT16 protocolMajor, TW_UINT16 protocolMinor) {
        ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
        app.ProtocolMajor = protocolMajor;
        app.ProtocolMinor = protocolMinor;
        Open();
    }
};
