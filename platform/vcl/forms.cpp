/*
 * Builds application windows on Qt top-level widgets and runs their life from creation to closing.
 * TFormWidget hands Qt's show, resize and close events to its TForm, which turns them into OnShow,
 * OnResize and OnClose. Sizes set by the program and sizes set by the window system meet in
 * Resized(), which drops repeats. ShowModal() passes a request to the responder, whose Execute
 * callback enters ExecuteModal(); that loop waits on FModalResult, which handlers and Close() set.
 * The global Application holds the main form and the terminated flag, which also breaks modal
 * loops.
 */
#include "platform/vcl/forms.h"

#include "core/responder.h"
#include "platform/vcl/qtext.h"
#include "platform/vcl/screen.h"

#include <QApplication>
#include <QCloseEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>

#if QT_CONFIG(xcb) && defined(QV_HAVE_XCB)
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

TApplication Application;

namespace {

// Windows running modally now, one inside the other.
int ModalDepth = 0;

#if QT_CONFIG(xcb) && defined(QV_HAVE_XCB)
// A running window manager names its window in this property of the root window.
bool XWindowManagerRunning(xcb_connection_t* connection) {
    static const char name[] = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    // The 1 asks for the atom only if it already exists, so a server where no client ever used the
    // name answers XCB_ATOM_NONE. The reply belongs to the caller and is freed once the atom is
    // copied out.
    if (atom == nullptr) return false;
    const xcb_atom_t check = atom->atom;
    std::free(atom);
    if (check == XCB_ATOM_NONE) return false;
    const xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (root == nullptr) return false;
    xcb_get_property_reply_t* property = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root->root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    if (property == nullptr) return false;
    // A missing property gives a value length of 0; one window id is enough to count as running.
    const bool running = xcb_get_property_value_length(property) >= static_cast<int>(sizeof(xcb_window_t));
    std::free(property);
    return running;
}
#endif

// A maximised window on screen takes the screen's work area where nobody else sizes it: on X without a
// window manager. Elsewhere the window manager (or the platform itself, as the offscreen one) does.
void FillWorkAreaIfMaximised(QWidget* widget) {
#if QT_CONFIG(xcb) && defined(QV_HAVE_XCB)
    // A window still hidden is skipped here; SetVisible() calls again once it is on screen.
    if (!widget->isMaximized() || !widget->isVisible()) return;
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr || XWindowManagerRunning(connection)) return;
    const QScreen* screen = widget->screen() != nullptr ? widget->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr || widget->geometry() == screen->availableGeometry()) return;
    // Through the widget, so that Qt's own pending requests cannot undo it; the resize ends the
    // maximised state, which comes back at once.
    widget->setGeometry(screen->availableGeometry());
    widget->setWindowState(widget->windowState() | Qt::WindowMaximized);
#else
    (void)widget;
#endif
}

} // namespace

class TFormWidget final : public QWidget {
public:
    explicit TFormWidget(TForm* form) : Form(form) {}

protected:
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        // Spontaneous show events come from the window system, for example on restoring a
        // minimised window, and must not run OnShow again.
        if (!event->spontaneous()) Form->Shown();
    }
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        Form->Resized();
    }
    // The window manager's close button: the form decides, as with Close().
    void closeEvent(QCloseEvent* event) override {
        // Ignoring the event stops Qt from hiding the widget itself, so a caNone answer from
        // OnClose can keep the window open.
        event->ignore();
        Form->Close();
    }

private:
    TForm* Form;
};

TForm::TForm() : TWinControl(nullptr, new TFormWidget(this)) {
    SetOwnColor(clBtnFace);
}

TForm::~TForm() {
    // Controls that outlive the window (made with new) must not unregister from it later.
    for (TControl* control : FComponents)
        control->FForm = nullptr;
}

// The comparison is case-sensitive, and with duplicate names the control created first wins.
TControl* TForm::FindComponent(const std::string& name) const {
    for (TControl* control : FComponents)
        if (control->Name() == name) return control;
    return nullptr;
}

void TForm::SizeToContents() {
    int right = 0;
    int bottom = 0;
    for (TControl* control : FComponents) {
        // Only direct children count, as Left and Top of nested controls relate to another parent.
        // Children ending at 90 and 150 give a client width of 150.
        if (control->Parent() != this || !control->Visible()) continue;
        right = std::max(right, control->Left() + control->Width());
        bottom = std::max(bottom, control->Top() + control->Height());
    }
    SetClientSize(right, bottom);
}

std::string TForm::Caption() const {
    return FromQt(Handle()->windowTitle());
}
void TForm::SetCaption(const std::string& caption) {
    Handle()->setWindowTitle(ToQt(caption));
}

int TForm::Left() const {
    return Handle()->x();
}
int TForm::Top() const {
    return Handle()->y();
}
int TForm::Width() const {
    return ClientWidth() + FrameWidth;
}
int TForm::Height() const {
    return ClientHeight() + FrameHeight;
}
int TForm::ClientWidth() const {
    return Handle()->width();
}
int TForm::ClientHeight() const {
    return Handle()->height();
}

// Reverses Width() and Height(): an outer size of 800 x 600 becomes a client area of 784 x 561.
// Sizes smaller than the frame end up as 0 in SetClientSize().
void TForm::SetBounds(int left, int top, int width, int height) {
    Handle()->move(left, top);
    SetClientSize(width - FrameWidth, height - FrameHeight);
}

void TForm::SetClientSize(int width, int height) {
    Handle()->resize(std::max(width, 0), std::max(height, 0));
    // Reports at once, because Qt holds back the resize event of a hidden widget until it is
    // shown. The later event finds the size already reported.
    Resized();
}

void TForm::SetMinClientSize(int width, int height) {
    Handle()->setMinimumSize(std::max(width, 0), std::max(height, 0));
    // A hidden widget takes the size at once but tells of it only when shown.
    Handle()->resize(Handle()->size().expandedTo(Handle()->minimumSize()));
    Resized();
}

int TForm::MinClientWidth() const {
    return Handle()->minimumWidth();
}

int TForm::MinClientHeight() const {
    return Handle()->minimumHeight();
}

TWindowState TForm::WindowState() const {
    const Qt::WindowStates state = Handle()->windowState();
    if (state & Qt::WindowMaximized) return wsMaximized;
    if (state & Qt::WindowMinimized) return wsMinimized;
    return wsNormal;
}

void TForm::SetWindowState(TWindowState state) {
    // Only these two flags are replaced; others, such as full screen, stay as they are.
    Qt::WindowStates qt = Handle()->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized);
    if (state == wsMaximized) qt |= Qt::WindowMaximized;
    if (state == wsMinimized) qt |= Qt::WindowMinimized;
    Handle()->setWindowState(qt);
    FillWorkAreaIfMaximised(Handle());
    Resized();
}

void TForm::Resized() {
    if (ClientWidth() == FReportedWidth && ClientHeight() == FReportedHeight) return;
    // The size is stored before the handler runs, so a handler that sets the same size again does
    // not recurse. The initial -1 values make the first call report.
    FReportedWidth = ClientWidth();
    FReportedHeight = ClientHeight();
    if (OnResize) OnResize(this);
}

void TForm::SetVisible(bool visible) {
    // OnCreate runs before placement because it may change the size or position that
    // PlaceByPosition() reads.
    if (visible) DoCreate();
    // Taken before the base call makes the widget visible; showing a window that is already
    // visible does not centre it again.
    const bool showing = visible && !Handle()->isVisible();
    if (showing) PlaceByPosition();
    TWinControl::SetVisible(visible);
    if (showing) FillWorkAreaIfMaximised(Handle());
}

void TForm::PlaceByPosition() {
    if (FPosition == poDesigned || Handle()->isMaximized()) return;
    const bool desktop = FPosition == poDesktopCenter;
    const int areaLeft = desktop ? DesktopLeft() : 0;
    const int areaTop = desktop ? DesktopTop() : 0;
    const int areaWidth = desktop ? DesktopWidth() : ScreenWidth();
    const int areaHeight = desktop ? DesktopHeight() : ScreenHeight();
    // An outer width of 800 on a 1920 wide screen gives 560. A width of 2000 would give -40, which
    // is raised to the area's left edge.
    const int left = std::max(areaLeft, areaLeft + (areaWidth - Width()) / 2);
    const int top = std::max(areaTop, areaTop + (areaHeight - Height()) / 2);
    Handle()->move(left, top);
}

void TForm::DoCreate() {
    if (FCreated) return;
    // Set before the handler, so an OnCreate that shows the window does not start itself again.
    FCreated = true;
    if (OnCreate) OnCreate(this);
}

void TForm::Shown() {
    if (OnShow) OnShow(this);
}

int TForm::ShowModal() {
    TModalRequest request;
    request.FormName = ClassName();
    request.Caption = Caption();
    request.Execute = [this] { return ExecuteModal(); };
    // The destructor lowers the count on every way out, exceptions included. The window counts as
    // modal for the whole responder call, even if the responder answers without calling Execute.
    struct TDepth {
        TDepth() { ++ModalDepth; }
        ~TDepth() { --ModalDepth; }
    } depth;
    FModalResult = Responder().Modal(request);
    return FModalResult;
}

bool TForm::AnyModal() {
    return ModalDepth > 0;
}

int TForm::ExecuteModal() {
    if (FModal || Visible()) return mrCancel; // already on screen: nothing to run
    FModal = true;
    FModalResult = mrNone;
    QWidget* widget = Handle();
    // Qt applies a change of modality only when a window is next shown, so this comes before
    // SetVisible().
    widget->setWindowModality(Qt::ApplicationModal);
    SetVisible(true);
    // The loop of a modal window: handle events until a handler set a result, then ask OnClose.
    for (;;) {
        while (FModalResult == mrNone && !Application.Terminated())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (Application.Terminated()) {
            // On termination OnClose is not asked, and a result already set by a handler is kept.
            if (FModalResult == mrNone) FModalResult = mrCancel;
            break;
        }
        TCloseAction action = caHide;
        if (OnClose) OnClose(this, action);
        if (action != caNone) break;
        // A refused close clears the result, or the inner loop would end at once and ask OnClose
        // again.
        FModalResult = mrNone;
    }
    TWinControl::SetVisible(false);
    widget->setWindowModality(Qt::NonModal);
    FModal = false;
    return FModalResult;
}

void TForm::Close() {
    if (FModal) {
        // Only the result is set here; the loop in ExecuteModal() then asks OnClose and hides the
        // window.
        FModalResult = mrCancel;
        return;
    }
    TCloseAction action = caHide;
    if (OnClose) OnClose(this, action);
    if (action == caNone) return;
    if (action == caMinimize) {
        Handle()->showMinimized();
        // Returns before the main form check, so minimising does not end the application.
        return;
    }
    TWinControl::SetVisible(false);
    if (Application.MainForm() == this) Application.Terminate();
}

void TApplication::ProcessMessages() {
    QCoreApplication::processEvents();
}

int TApplication::Run(TForm& mainForm) {
    FMainForm = &mainForm;
    FTerminated = false;
    mainForm.Show();
    // A handler may terminate the application while the form is being shown. A quit before exec()
    // has no effect on it, so the loop must not be entered then.
    int rc = FTerminated ? 0 : QApplication::exec();
    FMainForm = nullptr;
    return rc;
}

void TApplication::Terminate() {
    // The flag is needed besides quit(), since ExecuteModal() pumps events itself and leaves its
    // loop by testing it.
    FTerminated = true;
    QCoreApplication::quit();
}
