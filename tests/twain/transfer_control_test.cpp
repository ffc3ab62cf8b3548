// DAT_PENDINGXFERS, DAT_SETUPMEMXFER, DAT_SETUPFILEXFER, DAT_XFERGROUP, DAT_PALETTE8.
#include <cstdio>
#include <cstring>
#include <string>

#include "source_fixture.h"
#include "temp_files.h"

#if !defined(_WIN32)
#include "stand_in_control.h"
#else
#include <windows.h>
#endif

namespace {

// One row of the table: the message sent, the state it is sent in, and the return code, condition
// code and state expected afterwards. countWritten says whether Count must have become 0 or must
// still hold the test's marker.
struct PendingCase {
    TW_UINT16 msg;
    TW_UINT32 state;
    TW_UINT16 rc;
    TW_UINT16 condition;
    TW_UINT32 stateAfter;
    bool countWritten;
};

class PendingXfers : public SourceFixture, public ::testing::WithParamInterface<PendingCase> {};

TEST_P(PendingXfers, AnswersByState) {
    const PendingCase& c = GetParam();
    // Rows for state 3 skip Enter and run in the state the fixture starts with, where the source
    // is not yet open.
    if (c.state >= kStateOpen) Enter(c.state);
    TW_PENDINGXFERS pending;
    // Neither marker is a value the source answers with here, so a field it leaves alone can be
    // told from one it sets to 0.
    pending.Count = 9;
    pending.EOJ = 0x55555555;
    EXPECT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, c.msg, &pending), c.rc);
    EXPECT_EQ(Condition(), c.condition);
    EXPECT_EQ(context().state, c.stateAfter);
    EXPECT_EQ(V(pending.Count), c.countWritten ? 0 : 9);
    // EOJ keeps its marker in every row, the successful ones included: the source answers through
    // Count alone.
    EXPECT_EQ(V(pending.EOJ), 0x55555555u);
}

// A refused MSG_GET or MSG_RESET leaves Count alone, but MSG_ENDXFER sets it to 0 even when it is
// refused in state 3 or 6. No further image is ever pending, so ending a transfer in state 7 goes
// straight to 5 and not back to 6. MSG_SET in state 6 fails for the message, not for the state.
INSTANTIATE_TEST_SUITE_P(
    Table, PendingXfers,
    ::testing::Values(PendingCase{MSG_GET, 3, TWRC_FAILURE, TWCC_SEQERROR, 3, false},
                      PendingCase{MSG_GET, 4, TWRC_SUCCESS, TWCC_SUCCESS, 4, true},
                      PendingCase{MSG_GET, 6, TWRC_SUCCESS, TWCC_SUCCESS, 6, true},
                      PendingCase{MSG_GET, 7, TWRC_SUCCESS, TWCC_SUCCESS, 7, true},
                      PendingCase{MSG_ENDXFER, 6, TWRC_FAILURE, TWCC_SEQERROR, 6, true},
                      PendingCase{MSG_ENDXFER, 3, TWRC_FAILURE, TWCC_SEQERROR, 3, true},
                      PendingCase{MSG_ENDXFER, 7, TWRC_SUCCESS, TWCC_SUCCESS, 5, true},
                      PendingCase{MSG_RESET, 5, TWRC_FAILURE, TWCC_SEQERROR, 5, false},
                      PendingCase{MSG_RESET, 6, TWRC_SUCCESS, TWCC_SUCCESS, 5, true},
                      PendingCase{MSG_RESET, 7, TWRC_SUCCESS, TWCC_SUCCESS, 5, true},
                      PendingCase{MSG_SET, 6, TWRC_FAILURE, TWCC_BADPROTOCOL, 6, false}));

using SetupMemXfer = SourceFixture;

TEST_F(SetupMemXfer, AnnouncesTheWholeImageAsOneBuffer) {
    // The second argument is the camera handle, which the resolution query must pass on to the
    // camera library.
    Enter(kStateEnabled, 3);
    camera->resolution.pairs[0] = {1280, 960};
    TW_SETUPMEMXFER setup = {};
    ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
    EXPECT_EQ(camera->lastResolutionHandle, 3);
    // Three bytes for each pixel: 1280 * 960 * 3 = 3686400. All three sizes are equal, which
    // leaves the application no choice but one buffer for the whole image.
    EXPECT_EQ(V(setup.MinBufSize), 3686400u);
    EXPECT_EQ(V(setup.MaxBufSize), 3686400u);
    EXPECT_EQ(V(setup.Preferred), 3686400u);
    // A binned or cropped image is smaller, and so is what the transfer delivers.
    camera->resolution.pairs[2] = {640, 480};
    // The same enabled session asks again, so the size has to come from the camera at each call
    // and not from a stored answer. Pair 2 now takes precedence over pair 0: 640 * 480 * 3 =
    // 921600.
    ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
    EXPECT_EQ(V(setup.MinBufSize), 921600u);
    EXPECT_EQ(V(setup.MaxBufSize), 921600u);
    EXPECT_EQ(V(setup.Preferred), 921600u);
}

// A camera that reports no size is no error: the source succeeds and offers a range of 16384 to
// 65535 bytes, preferring the upper end.
TEST_F(SetupMemXfer, ZeroSizeGivesTheDefaultBuffers) {
    Enter(kStateEnabled);
    TW_SETUPMEMXFER setup = {};
    ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
    EXPECT_EQ(V(setup.MinBufSize), 0x4000u);
    EXPECT_EQ(V(setup.MaxBufSize), 0xFFFFu);
    EXPECT_EQ(V(setup.Preferred), 0xFFFFu);
}

TEST_F(SetupMemXfer, WithoutPreviewSucceedsAndWritesNothing) {
    Enter(kStateOpen);
    // The values 1, 2 and 3 are markers. The call reports success although it fills in nothing, so
    // an application cannot take the return code as proof of usable sizes.
    TW_SETUPMEMXFER setup = {1, 2, 3};
    ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
    EXPECT_EQ(V(setup.MinBufSize), 1u);
    EXPECT_EQ(camera->resolutionCalls, 0);
}

// When the camera library fails to give its resolution, the answer is TWRC_CANCEL while the
// condition code stays at success. Only the return code tells the caller, and the structure keeps
// what it held.
TEST_F(SetupMemXfer, UnreadableResolutionCancelsWithoutCondition) {
    Enter(kStateEnabled, -1);
    camera->resolutionStatus = -7;
    TW_SETUPMEMXFER setup = {1, 2, 3};
    EXPECT_EQ(Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_CANCEL);
    EXPECT_EQ(Condition(), TWCC_SUCCESS);
    EXPECT_EQ(V(setup.Preferred), 3u);
}

TEST_F(SetupMemXfer, StateAndMessageChecks) {
    TW_SETUPMEMXFER setup = {};
    EXPECT_EQ(Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_SEQERROR);
    Enter(kStateTransferring);
    EXPECT_EQ(Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_SEQERROR);
    // Writing the state directly moves the source back without sending triplets. State 6 is one
    // the operation accepts, so the refusal that follows is due to the message alone.
    context().state = kStateXferReady;
    EXPECT_EQ(Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_SET, &setup), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADPROTOCOL);
}

class SetupFileXfer : public SourceFixture {
protected:
    // Opening for reading never creates the file, so the check cannot cause what it looks for. A
    // file that exists but cannot be opened counts as absent.
    static bool Exists(const std::string& path) {
        FILE* f = fopen(path.c_str(), "rb");
        if (f == nullptr) return false;
        fclose(f);
        return true;
    }
};

TEST_F(SetupFileXfer, SetStoresTheNameAndCreatesNoFile) {
    Enter(kStateEnabled);
    const std::string path = TempFile("vx_setup_file.bmp");
    // A file left by an earlier run would make the check below fail although the source created
    // nothing.
    remove(path.c_str());
    TW_SETUPFILEXFER setup = {};
    strcpy(setup.FileName, path.c_str());
    setup.Format = TWFF_TIFF;  // any format is accepted
    ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
    EXPECT_FALSE(Exists(path));
    EXPECT_STREQ(context().transferFile, path.c_str());
    remove(path.c_str());
}

// The name is checked when it is set: a folder that does not exist is refused here and not first
// at the transfer.
TEST_F(SetupFileXfer, SetInAMissingFolderIsABadValue) {
    Enter(kStateOpen);
    TW_SETUPFILEXFER setup = {};
    strcpy(setup.FileName, TempFile("no_such_folder_vx/x.bmp").c_str());
    EXPECT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADVALUE);
}

TEST_F(SetupFileXfer, UnterminatedNameIsReadToItsFieldOnly) {
    Enter(kStateEnabled);
    std::string path = TempFile("");
    TW_SETUPFILEXFER setup;
    memset(&setup, 'n', sizeof setup);  // FileName without terminator, Format and VRefNum garbage
    // Copies the path without its terminator, so the bytes after it stay 'n' up to the end of the
    // structure.
    memcpy(setup.FileName, path.data(), path.size());
    // At most 255 characters are taken, which leaves room for a terminator in a 256-byte field.
    // With a path of 20 characters, 235 times 'n' follow. Reading on into Format would make the
    // stored name longer than this.
    const std::string expected = std::string(setup.FileName, 255);
    // The folder's name is short, so the 255 characters make a file name the
    // file system takes: the check accepts it.
    ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
    EXPECT_EQ(std::string(context().transferFile), expected);
    remove(expected.c_str());
}

TEST_F(SetupFileXfer, StateCheck) {
    TW_SETUPFILEXFER setup = {};
    EXPECT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_SEQERROR);
    Enter(kStateTransferring);
    EXPECT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &setup), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_SEQERROR);
    // Back in a state that allows the operation, MSG_RESET is refused as a message this triplet
    // does not know.
    context().state = kStateOpen;
    EXPECT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_RESET, &setup), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADPROTOCOL);
}

#if !defined(_WIN32)
TEST_F(SetupFileXfer, GetAsksWithTheSaveDialogAndCutsTheName) {
    Enter(kStateOpen);
    const std::string chosen = "C:\\" + std::string(256, 'a');  // 259 characters
    host::SetSaveDialogAnswer(chosen);
    for (TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT}) {
        TW_SETUPFILEXFER setup;
        // The fill shows that Format and VRefNum are really written, and that the name gets a
        // terminator of its own.
        memset(&setup, 0x7F, sizeof setup);
        ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, msg, &setup), TWRC_SUCCESS);
        // The dialog's buffer takes 259 characters and a terminator, but the TWAIN field only 255,
        // so the last four are dropped and the call still succeeds.
        EXPECT_EQ(std::string(setup.FileName), chosen.substr(0, 255));
        EXPECT_EQ(V(setup.Format), TWFF_BMP);
        EXPECT_EQ(V(setup.VRefNum), 0);
    }
    const host::SaveDialogRecord& dialog = host::LastSaveDialog();
    EXPECT_EQ(dialog.calls, 3);
    EXPECT_EQ(dialog.title, "Save Image File");
    // The length is given because the filter contains null characters, at which a plain conversion
    // would stop after "Image Files". The 32 characters include the null that ends the last
    // pattern.
    EXPECT_EQ(dialog.filter, std::string("Image Files\0*.bmp\0All Files\0*.*\0", 32));
    EXPECT_EQ(dialog.defExt, ".bmp");
    EXPECT_EQ(dialog.ofn.Flags, 0x8806u);
    EXPECT_EQ(dialog.ofn.nFilterIndex, 1u);
    EXPECT_EQ(dialog.ofn.nMaxFile, 260u);
    // The source is open but not enabled, so there is no preview window that could own the dialog.
    EXPECT_EQ(dialog.ofn.hwndOwner, nullptr);
    EXPECT_EQ(context().previewWin, nullptr);
}

// Enabled without the user interface nobody may answer a dialog: every
// question answers the name the transfer writes under, and no dialog opens.
TEST_F(SetupFileXfer, WithoutTheUserInterfaceTheNameIsAnsweredWithoutADialog) {
    Enter(kStateXferReady);
    context().userInterfaceShown = false;
    // An answer that differs from both expected names: if a dialog were used after all, the name
    // comparison would fail too.
    host::SetSaveDialogAnswer("C:\\chosen.bmp");
    const int dialogsBefore = host::LastSaveDialog().calls;
    for (const char* stored : {"", "C:\\images\\agreed.bmp"}) {
        strcpy(context().transferFile, stored);
        // Without a stored name the answer is the default "TWAIN.TMP"; otherwise it is the stored
        // name, unchanged.
        const std::string expected = stored[0] != '\0' ? stored : "TWAIN.TMP";
        for (TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT}) {
            SCOPED_TRACE(expected + " " + std::to_string(msg));
            TW_SETUPFILEXFER setup;
            memset(&setup, 0x7F, sizeof setup);
            ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, msg, &setup), TWRC_SUCCESS);
            EXPECT_EQ(std::string(setup.FileName), expected);
            EXPECT_EQ(V(setup.Format), TWFF_BMP);
            EXPECT_EQ(V(setup.VRefNum), 0);
        }
    }
    EXPECT_EQ(host::LastSaveDialog().calls, dialogsBefore);
}

TEST_F(SetupFileXfer, CancelledDialogFailsWithoutWriting) {
    Enter(kStateEnabled);
    host::SetSaveDialogAnswer("");
    TW_SETUPFILEXFER setup = {};
    strcpy(setup.FileName, "kept");
    EXPECT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &setup), TWRC_FAILURE);
    // The user closed the dialog and knows it.
    EXPECT_EQ(Condition(), TWCC_OPERATIONERROR);
    // A cancelled dialog must not clear or replace the name the application passed in.
    EXPECT_STREQ(setup.FileName, "kept");
}
#endif

using XferGroup = SourceFixture;

TEST_F(XferGroup, AlwaysImages) {
    Enter(kStateOpen);
    for (TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_GETFIRST, MSG_GETNEXT, MSG_RESET}) {
        TW_UINT32 group = 0;
        EXPECT_EQ(Call(DG_CONTROL, DAT_XFERGROUP, msg, &group), TWRC_SUCCESS);
        EXPECT_EQ(group, DG_IMAGE);
    }
    TW_UINT32 control = DG_CONTROL;
    // Setting another group is accepted but has no effect: the MSG_GET below still answers
    // DG_IMAGE.
    EXPECT_EQ(Call(DG_CONTROL, DAT_XFERGROUP, MSG_SET, &control), TWRC_SUCCESS);
    TW_UINT32 group = 0;
    EXPECT_EQ(Call(DG_CONTROL, DAT_XFERGROUP, MSG_GET, &group), TWRC_SUCCESS);
    EXPECT_EQ(group, DG_IMAGE);
    EXPECT_EQ(Call(DG_CONTROL, DAT_XFERGROUP, MSG_QUERYSUPPORT, &group), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADPROTOCOL);
}

TEST_F(XferGroup, OutsideOpenStatesIsASequenceError) {
    TW_UINT32 group = 0;
    EXPECT_EQ(Call(DG_CONTROL, DAT_XFERGROUP, MSG_SET, &group), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_SEQERROR);
}

using Palette8 = SourceFixture;

TEST_F(Palette8, EmptyCmyPaletteInStatesFourToSix) {
    for (TW_UINT32 state : {kStateOpen, kStateEnabled, kStateXferReady}) {
        Enter(state);
        TW_PALETTE8 palette;
        // The marker shows how far the source writes: the count and the type are set, while the
        // colour entries keep their bytes, as a count of 0 makes them meaningless.
        memset(&palette, 0x11, sizeof palette);
        EXPECT_EQ(Call(DG_IMAGE, DAT_PALETTE8, MSG_GET, &palette), TWRC_SUCCESS);
        EXPECT_EQ(V(palette.NumColors), 0);
        EXPECT_EQ(V(palette.PaletteType), TWPA_CMY);
        EXPECT_EQ(palette.Colors[0].Index, 0x11);
        // Closes the source so that the next round enters its state from the start. A failure
        // stops the test, since later rounds would begin in the wrong state.
        ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
    }
}

TEST_F(Palette8, StateSevenAndOtherMessagesFail) {
    Enter(kStateTransferring);
    TW_PALETTE8 palette = {};
    EXPECT_EQ(Call(DG_IMAGE, DAT_PALETTE8, MSG_GET, &palette), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_SEQERROR);
    // State 6 allows the palette query, as the test above shows, so here it is MSG_SET itself that
    // is refused.
    context().state = kStateXferReady;
    EXPECT_EQ(Call(DG_IMAGE, DAT_PALETTE8, MSG_SET, &palette), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADPROTOCOL);
}

}  // namespace
