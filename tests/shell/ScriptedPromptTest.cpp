// The scripted prompt answers in order, records every question and refuses a
// flow that differs from its script.
#include "ScriptedPrompt.h"
#include "ShellFixture.h"

namespace velmora::test {
namespace {

TEST(ScriptedPrompt, AnswersInOrderAndRecordsQuestions) {
    TScriptedPrompt p;
    p.AnswerMessage(mrNo)
        .AnswerOpenFiles({"/a.jpg", "/b.jpg"})
        .AnswerSaveFile("/out.tvweb")
        .AnswerFolder("")
        .AnswerText(std::nullopt);
    EXPECT_EQ(ShowMessageBox(p, "Quit?", mtConfirmation, {mbYes, mbNo}, 50, std::nullopt), mrNo);
    TFileRequest open;
    open.Title = "Photos";
    open.AllowMultiple = true;
    EXPECT_EQ(p.AskOpenFiles(open), (std::vector<std::string>{"/a.jpg", "/b.jpg"}));
    EXPECT_EQ(p.AskSaveFile({"Save", "/w/", "x.tvweb", "Web|*.tvweb"}), "/out.tvweb");
    EXPECT_EQ(p.AskFolder({"Working directory", "/home/"}), "");  // an empty answer is not a cancel
    EXPECT_EQ(p.AskText({"Author", "Name?", "Ann"}), std::nullopt);
    EXPECT_EQ(p.PendingAnswers(), 0u);

    ASSERT_EQ(p.Asked().size(), 5u);
    const TMessageRequest& m = p.Asked()[0].Message;
    EXPECT_EQ(m.Text, "Quit?");
    EXPECT_EQ(m.Type, mtConfirmation);
    EXPECT_EQ(m.Buttons, (TMsgDlgButtons{mbNo, mbYes}));
    EXPECT_EQ(m.Left, 50);
    EXPECT_EQ(m.Top, std::nullopt);
    EXPECT_EQ(p.Asked()[1].Kind, TPromptKind::pkOpenFiles);
    EXPECT_EQ(p.Asked()[2].File.Filter, "Web|*.tvweb");
    EXPECT_EQ(p.Asked()[3].Folder.StartDir, "/home/");
    EXPECT_EQ(p.Asked()[4].Text.Initial, "Ann");
}

TEST(ScriptedPrompt, NoticesNeedNoAnswer) {
    TScriptedPrompt p;
    p.AnswerText("x");
    EXPECT_EQ(ShowMessageBox(p, "Done.", mtInformation, {mbOK}), mrOk);
    EXPECT_EQ(p.PendingAnswers(), 1u);
    // A queued answer is still taken when it is the next one.
    p.AskText({});
    p.AnswerMessage(mrOk);
    EXPECT_EQ(ShowMessageBox(p, "Done.", mtInformation, {mbOK}), mrOk);
    EXPECT_EQ(p.PendingAnswers(), 0u);
    EXPECT_EQ(p.MessageTexts(), (std::vector<std::string>{"Done.", "Done."}));
}

TEST(ScriptedPrompt, DifferentFlowRaises) {
    TScriptedPrompt p;
    EXPECT_THROW(ShowMessageBox(p, "Delete?", mtConfirmation, {mbYes, mbNo}), TScriptedPromptError);
    p.AnswerFolder("/w");
    EXPECT_THROW(p.AskOpenFile({}), TScriptedPromptError);
    EXPECT_EQ(p.Asked().size(), 2u);  // asked questions are recorded even when they fail
}

TEST(ScriptedPrompt, SingleFileDialogGetsOneFile) {
    TScriptedPrompt p;
    p.AnswerOpenFiles({"/a", "/b"}).AnswerOpenFiles({});
    EXPECT_EQ(p.AskOpenFile({}), "/a");
    EXPECT_EQ(p.AskOpenFile({}), std::nullopt);
    EXPECT_FALSE(p.Asked()[0].File.AllowMultiple);
}

}  // namespace
}  // namespace velmora::test
