// Windows and the application object.
//
// A window derives from TForm (see controls.h for how its controls are declared). Its constructor
// builds the controls, binds the handlers and, when it has an OnCreate handler, ends with DoCreate()
// so that OnCreate runs where it ran in the original: when the window is created, before any caller
// touches it. ShowModal goes through the responder, so tests script modal windows by class name.
#pragma once

#include "platform/vcl/controls.h"

#include <string>
#include <vector>

// Where a window appears when shown: where its Left/Top put it, or centred on the primary screen or on
// the whole desktop (screen.h).
enum TPosition { poDesigned, poScreenCenter, poDesktopCenter };

enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

class TForm : public TWinControl {
public:
    TForm();
    ~TForm() override;

    std::string Caption() const;
    void SetCaption(const std::string& caption);

    // Left/Top place the window's frame on the screen. Width/Height are the outer size of a Windows
    // window: the client area plus the frame of a standard sizeable window (FrameWidth x FrameHeight),
    // so that arithmetic on both kinds of size works out as it did there.
    static constexpr int FrameWidth = 16;
    static constexpr int FrameHeight = 39;
    int Left() const override;
    int Top() const override;
    int Width() const override;
    int Height() const override;
    void SetBounds(int left, int top, int width, int height) override;
    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientWidth(int width) { SetClientSize(width, ClientHeight()); }
    void SetClientHeight(int height) { SetClientSize(ClientWidth(), height); }
    void SetClientSize(int width, int height);
    // Neither the program nor the operator can make the client area smaller than this; a smaller
    // window grows to it at once.
    void SetMinClientSize(int width, int height);
    int MinClientWidth() const;
    int MinClientHeight() const;

    // The state applies when the window is shown if it is not shown yet.
    TWindowState WindowState() const;
    void SetWindowState(TWindowState state);

    // A centred window is centred each time it is shown, with its size at that moment, unless it is
    // maximised; it keeps its frame's top left corner on the desktop when it is larger.
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition position) { FPosition = position; }

    // Shows or hides the window (not modal); showing runs OnShow.
    void SetVisible(bool visible) override;

    // Runs the window modally through the responder and returns its modal result.
    int ShowModal();
    // Whether a window runs modally: what the program starts on its own (not the operator) and that
    // moves the logbook files waits until it is closed.
    static bool AnyModal();
    int ModalResult() const { return FModalResult; }
    // A result other than mrNone ends a running modal loop (after the current event), unless OnClose
    // answers caNone; a handler may set mrNone again before that to keep the window open.
    void SetModalResult(int result) { FModalResult = result; }
    bool Modal() const { return FModal; }
    // A modal window ends with mrCancel; another runs OnClose and hides unless told caNone.
    // caFree hides too: the window's owner frees it. Closing the main form ends the application.
    void Close();

    // With KeyPreview the form's OnKeyDown and OnKeyPress see every key before the focused control.
    bool KeyPreview() const { return FKeyPreview; }
    void SetKeyPreview(bool preview) { FKeyPreview = preview; }

    // Runs OnCreate once; window constructors call it last. Showing a window runs it if nobody did.
    void DoCreate();

    // Every control on the window, in the order of creation (its declaration order).
    const std::vector<TControl*>& Components() const { return FComponents; }
    // The control of that name, or nullptr.
    TControl* FindComponent(const std::string& name) const;
    // The client area takes the size of its contents (the controls' outer edges).
    void SizeToContents();

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TCloseEvent OnClose;
    // Runs when the client size changes, at once (also while the window is not on screen) or when
    // the window manager resizes it.
    TNotifyEvent OnResize;

private:
    friend class TFormWidget;
    void Resized();
    int FReportedWidth = -1;
    int FReportedHeight = -1;
    friend class TControl;
    std::vector<TControl*> FComponents;
    int ExecuteModal();
    void Shown();
    void PlaceByPosition();
    TPosition FPosition = poDesigned;
    int FModalResult = 0;
    bool FModal = false;
    bool FKeyPreview = false;
    bool FCreated = false;
};

class TApplication {
public:
    // Handles the waiting events and returns (long operations call it to keep the windows alive).
    void ProcessMessages();
    // Shows the main form and runs the event loop until the application terminates.
    int Run(TForm& mainForm);
    void Terminate();
    bool Terminated() const { return FTerminated; }
    TForm* MainForm() const { return FMainForm; }

private:
    TForm* FMainForm = nullptr;
    bool FTerminated = false;
};

// Wraps the QApplication, which the program's main (or the test main) creates.
extern TApplication Application;
