/*
 * Passes requests to the installed responder, or to a static plain one while none is installed.
 * Only a bare pointer is kept, so an installed object must stay alive until another takes its
 * place.
 */
#include "core/responder.h"

#include <cstdio>

namespace {

class TPlainResponder final : public TResponder {
public:
    int Message(const TMessageRequest& request) override {
        std::fprintf(stderr, "%s: %s\n", request.Caption.c_str(), request.Text.c_str());
        // Without buttons the default index 0 would name nothing, hence -1.
        return request.Buttons.empty() ? -1 : request.DefaultButton;
    }
    int Modal(const TModalRequest& request) override { return request.Execute ? request.Execute() : mrCancel; }
    bool FileDialog(const TFileDialogRequest&, std::string&) override { return false; }
};

TPlainResponder PlainResponder;
TResponder* Current = nullptr;

} // namespace

TResponder& Responder() { return Current ? *Current : PlainResponder; }

TResponder* InstallResponder(TResponder* responder) {
    TResponder* previous = Current;
    Current = responder;
    return previous;
}
