// Test main: installs a responder that fails the test on any unexpected box, so nothing blocks.
#include "core/responder.h"

#include <gtest/gtest.h>

namespace {

// Answers every box as closed or cancelled after marking the test as failed; it serves whenever a
// test has no responder of its own installed.
class TFailingResponder final : public TResponder {
public:
    int Message(const TMessageRequest& request) override {
        ADD_FAILURE() << "unexpected modal: " << request.Text;
        return -1;
    }
    int Modal(const TModalRequest& request) override {
        ADD_FAILURE() << "unexpected modal: " << request.FormName;
        return mrCancel;
    }
    bool FileDialog(const TFileDialogRequest& request, std::string&) override {
        ADD_FAILURE() << "unexpected modal: file dialog " << request.Title;
        return false;
    }
};

} // namespace

#ifdef QV_TEST_QT
#include <QApplication>
#endif

int main(int argc, char** argv) {
    // Google Test takes its own flags out of argv first, so QApplication sees only what is left.
    testing::InitGoogleTest(&argc, argv);
#ifdef QV_TEST_QT
    QApplication app(argc, argv);
#endif
    // Lives in main so that it outlasts all tests, and is uninstalled before it goes.
    TFailingResponder failing;
    InstallResponder(&failing);
    int rc = RUN_ALL_TESTS();
    InstallResponder(nullptr);
    return rc;
}
