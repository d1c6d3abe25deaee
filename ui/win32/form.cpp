#include "form.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>

#include "application.h"
#include "error_box.h"
#include "number_text.h"
#include "user_locale.h"
#include "win32/layer.h"
#include "win32/native.h"
#include "win32/text_conversion.h"

namespace csvtotav::ui {
namespace {

constexpr wchar_t kFormClass[] = L"CSVtoTavForm";

// The layout's places and sizes are made for a font whose lines are 13
// pixels high: characters of 8 points, 11 pixels at 96 pixels per inch.
constexpr int kDesignPointSize = 8;
constexpr int kDesignLineHeight = 13;

// Control identifiers start above IDOK (1) and IDCANCEL (2), which the
// dialog manager sends for Enter and Esc: no control answers to those.
constexpr int kFirstControlId = 100;

// Posted to a form when one of its buttons has taken the focus.
constexpr UINT kShowFocusedButtonAsDefault = WM_APP + 1;

// The icon of the resource script (win32/csvtotav.rc).
constexpr int kIconId = 1;

// Faces in the order tried: the design face; where it is missing, a
// condensed face keeps every caption within the width the layout gives it;
// then the system's dialog face.
constexpr const wchar_t* kFaces[] = {L"MS Sans Serif", L"DejaVu Sans Condensed", L"MS Shell Dlg"};

int Scaled(int length, int lineHeight)
{
    return (2 * length * lineHeight + kDesignLineHeight) / (2 * kDesignLineHeight);
}

bool FaceExists(HDC dc, const wchar_t* face)
{
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(wanted.lfFaceName, face, LF_FACESIZE);
    bool found = false;
    EnumFontFamiliesExW(
        dc, &wanted,
        [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) -> int {
            *reinterpret_cast<bool*>(found) = true;
            return 0;
        },
        reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

HFONT CreateLayerFont()
{
    const HDC screen = GetDC(nullptr);
    const int height = -MulDiv(kDesignPointSize, GetDeviceCaps(screen, LOGPIXELSY), 72);
    const wchar_t* face = kFaces[std::size(kFaces) - 1];
    for (const wchar_t* candidate : kFaces) {
        if (FaceExists(screen, candidate)) {
            face = candidate;
            break;
        }
    }
    ReleaseDC(nullptr, screen);
    return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, face);
}

// Width and height of a text in the font, in pixels.
SIZE TextExtent(HFONT font, const std::wstring& text)
{
    const HDC screen = GetDC(nullptr);
    const HGDIOBJ previous = SelectObject(screen, font);
    SIZE size{};
    GetTextExtentPoint32W(screen, text.c_str(), static_cast<int>(text.size()), &size);
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen, &metrics);
    size.cy = metrics.tmHeight;
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    return size;
}

COLORREF ColorRef(TColor color)
{
    return color.isSystemWindowText ? GetSysColor(COLOR_WINDOWTEXT) : RGB(color.red, color.green, color.blue);
}

UINT TaskbarCreatedMessage()
{
    static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

// The forms alive now, for the message loop to recognise them.
std::vector<TForm::Impl*>& LiveForms()
{
    static std::vector<TForm::Impl*> forms;
    return forms;
}

}  // namespace

struct TForm::Impl {
    enum class Kind { Label, Edit, Button };

    struct Control {
        HWND window;
        Kind kind;
        TEdit::Impl* edit;  // for an edit box
        TButton* button;    // for a push button
    };

    HWND window = nullptr;
    HFONT font = nullptr;
    int lineHeight = kDesignLineHeight;
    int nextId = kFirstControlId;
    std::vector<Control> controls;
    std::vector<std::pair<int, HWND>> tabOrder;
    HWND lastFocus = nullptr;        // restored when the form is active again
    bool quitWhenDestroyed = false;  // the application's main form

    ~Impl()
    {
        std::erase(LiveForms(), this);
        if (window != nullptr && IsWindow(window)) {
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            DestroyWindow(window);
        }
        if (font != nullptr) {
            DeleteObject(font);
        }
    }

    RECT Place(TBounds bounds) const
    {
        return RECT{Scaled(bounds.left, lineHeight), Scaled(bounds.top, lineHeight), Scaled(bounds.width, lineHeight),
                    Scaled(bounds.height, lineHeight)};
    }

    HWND Create(const wchar_t* windowClass, DWORD style, DWORD extendedStyle, const std::string& text, RECT place)
    {
        const HWND control =
            CreateWindowExW(extendedStyle, windowClass, Wide(text).c_str(), WS_CHILD | WS_VISIBLE | style, place.left,
                            place.top, place.right, place.bottom, window, reinterpret_cast<HMENU>(INT_PTR{nextId}),
                            GetModuleHandleW(nullptr), nullptr);
        if (control == nullptr) {
            throw std::runtime_error("Cannot create a control of the window");
        }
        ++nextId;
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        return control;
    }

    // The dialog manager's tab order is the children's Z order.
    void AddToTabOrder(int order, HWND control)
    {
        tabOrder.emplace_back(order, control);
        std::stable_sort(tabOrder.begin(), tabOrder.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 1; i < tabOrder.size(); ++i) {
            SetWindowPos(tabOrder[i].second, tabOrder[i - 1].second, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
        }
    }

    void Remove(HWND control)
    {
        std::erase_if(controls, [control](const Control& entry) { return entry.window == control; });
        std::erase_if(tabOrder, [control](const auto& entry) { return entry.second == control; });
        if (lastFocus == control) {
            lastFocus = nullptr;
        }
    }

    const Control* Find(HWND control) const
    {
        const auto found = std::find_if(controls.begin(), controls.end(),
                                        [control](const Control& entry) { return entry.window == control; });
        return found == controls.end() ? nullptr : &*found;
    }

    void FocusFirst() const
    {
        if (!tabOrder.empty()) {
            SetFocus(tabOrder.front().second);
        }
    }

    static LRESULT Message(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT Colors(HWND control, HDC dc) const;
};

struct TEdit::Impl {
    TForm::Impl& form;
    HWND window = nullptr;
    TColor fontColor = clWindowText;
    std::string label;  // the caption of the label created right before the box, if any
};

struct TButton::Impl {
    TForm::Impl& form;
    HWND window = nullptr;
    TNotifyEvent onClick;
};

LRESULT TForm::Impl::Colors(HWND control, HDC dc) const
{
    const Control* entry = Find(control);
    if (entry == nullptr) {
        return 0;
    }
    // An editable box asks with WM_CTLCOLOREDIT, a read-only one with
    // WM_CTLCOLORSTATIC: both get the font colour and the window background.
    if (entry->kind == Kind::Edit) {
        SetTextColor(dc, ColorRef(entry->edit->fontColor));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

namespace {

// A click, however it came (mouse, Space, Enter). A failure that leaves the
// handler is shown in the error box.
void Press(TButton& button, const TNotifyEvent& onClick)
{
    try {
        onClick(button);
    } catch (...) {
        HandleException();
    }
}

// Keeps a line end out of an edit box the user types in, as its text goes
// into one line of the script: a single-line edit control stops a paste at
// its first LF, but keeps a CR alone, and EM_REPLACESEL or a drop inserts
// either. The text is set again without them, the caret where it was.
void DropLineEnds(HWND edit)
{
    if ((GetWindowLongW(edit, GWL_STYLE) & ES_READONLY) != 0) {
        return;
    }
    const int length = GetWindowTextLengthW(edit);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(edit, text.data(), length + 1)));
    if (text.find_first_of(L"\r\n") == std::wstring::npos) {
        return;
    }
    DWORD caret = 0;
    SendMessageW(edit, EM_GETSEL, 0, reinterpret_cast<LPARAM>(&caret));
    std::wstring kept;
    DWORD keptCaret = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r' || text[i] == L'\n') {
            continue;
        }
        keptCaret += i < caret ? 1 : 0;
        kept += text[i];
    }
    SetWindowTextW(edit, kept.c_str());  // its EN_CHANGE finds no line end
    SendMessageW(edit, EM_SETSEL, keptCaret, keptCaret);
}

}  // namespace

LRESULT TForm::Impl::Message(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if (message == WM_NCCREATE) {
        auto* impl = static_cast<Impl*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
        impl->window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(impl));
        return DefWindowProcW(window, message, w, l);
    }
    auto* impl = reinterpret_cast<Impl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (impl == nullptr) {
        return DefWindowProcW(window, message, w, l);
    }
    switch (message) {
    case WM_COMMAND: {
        const Control* entry = impl->Find(reinterpret_cast<HWND>(l));
        if (entry != nullptr && entry->kind == Kind::Edit && HIWORD(w) == EN_CHANGE) {
            DropLineEnds(entry->window);
            return 0;
        }
        if (entry == nullptr || entry->kind != Kind::Button) {
            return 0;  // IDOK and IDCANCEL from Enter and Esc among them: nothing is pressed
        }
        switch (HIWORD(w)) {
        case BN_CLICKED:
            Press(*entry->button, ImplOf(*entry->button).onClick);
            return 0;
        case BN_SETFOCUS:
            // The focused button is to look like the default button, as Enter
            // presses it; posted, since the dialog manager takes that look
            // from every button once it has moved the focus.
            PostMessageW(window, kShowFocusedButtonAsDefault, 0, 0);
            return 0;
        case BN_KILLFOCUS:
            SendMessageW(entry->window, BM_SETSTYLE, BS_PUSHBUTTON | BS_NOTIFY, TRUE);
            return 0;
        default:
            return 0;
        }
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        if (const LRESULT brush = impl->Colors(reinterpret_cast<HWND>(l), reinterpret_cast<HDC>(w)); brush != 0) {
            return brush;
        }
        break;
    case WM_ACTIVATE:
        if (LOWORD(w) == WA_INACTIVE) {
            const HWND focus = GetFocus();
            if (focus != nullptr && IsChild(window, focus)) {
                impl->lastFocus = focus;
            }
        } else if (HIWORD(w) == 0) {  // not minimised
            if (impl->lastFocus != nullptr && IsWindow(impl->lastFocus)) {
                SetFocus(impl->lastFocus);
            } else {
                impl->FocusFirst();
            }
            return 0;
        }
        break;
    case kShowFocusedButtonAsDefault:
        for (const Control& control : impl->controls) {
            if (control.kind == Kind::Button) {
                const bool focused = control.window == GetFocus();
                SendMessageW(control.window, BM_SETSTYLE, (focused ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | BS_NOTIFY,
                             TRUE);
            }
        }
        return 0;
    case WM_SETCURSOR:
        if (ScreenCursor() == TCursor::crHourGlass) {
            SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            return TRUE;
        }
        break;
    case WM_SETTINGCHANGE:
        // Only ever between runs: a run pumps no messages.
        ReloadDecimalSeparator();
        break;
    case WM_DESTROY:
        if (impl->quitWhenDestroyed) {
            PostQuitMessage(0);
        }
        break;
    case WM_NCDESTROY:
        impl->window = nullptr;
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        break;
    default:
        if (message == TaskbarCreatedMessage() && message != 0) {
            ReloadDecimalSeparator();
        }
        break;
    }
    return DefWindowProcW(window, message, w, l);
}

namespace {

void RegisterFormClass()
{
    static const bool registered = [] {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = [](HWND window, UINT message, WPARAM w, LPARAM l) -> LRESULT {
            // No C++ exception may cross a window procedure.
            try {
                return TForm::Impl::Message(window, message, w, l);
            } catch (...) {
                HandleException();
                return 0;
            }
        };
        windowClass.hInstance = instance;
        windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconId));
        if (windowClass.hIcon == nullptr) {
            windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);  // a program without the resource
        }
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = kFormClass;
        if (RegisterClassExW(&windowClass) == 0) {
            throw std::runtime_error("Cannot register the window class");
        }
        return true;
    }();
    (void)registered;
}

}  // namespace

TForm::TForm(const std::string& caption, TBounds bounds)
    : impl_(std::make_unique<Impl>())
{
    RegisterFormClass();
    Impl& impl = *impl_;
    impl.font = CreateLayerFont();
    impl.lineHeight = TextExtent(impl.font, L"").cy;
    // Windows takes the outer size, frame and title bar included.
    if (CreateWindowExW(WS_EX_CONTROLPARENT, kFormClass, Wide(caption).c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                        bounds.left, bounds.top, Scaled(bounds.width, impl.lineHeight),
                        Scaled(bounds.height, impl.lineHeight), nullptr, nullptr, GetModuleHandleW(nullptr),
                        &impl) == nullptr) {
        throw std::runtime_error("Cannot create the window");
    }
    LiveForms().push_back(&impl);
}

TForm::~TForm() = default;

void TForm::Show()
{
    ShowWindow(impl_->window, SW_SHOW);
    SetForegroundWindow(impl_->window);
    impl_->FocusFirst();
    UpdateWindow(impl_->window);
}

struct TLabel::Impl {
    TForm::Impl& form;
    HWND window = nullptr;
};

TLabel::TLabel(TForm& owner, const std::string& /*name*/, TBounds bounds, const std::string& caption)
    : impl_(std::make_unique<Impl>(Impl{ImplOf(owner), nullptr}))
{
    TForm::Impl& form = ImplOf(owner);
    // A label sizes itself to its caption: bounds.width and height document the design.
    const SIZE size = TextExtent(form.font, Wide(caption));
    RECT place = form.Place(bounds);
    place.right = size.cx;
    place.bottom = size.cy;
    impl_->window = form.Create(L"STATIC", SS_LEFT | SS_NOPREFIX, 0, caption, place);
    form.controls.push_back({impl_->window, TForm::Impl::Kind::Label, nullptr, nullptr});
}

TLabel::~TLabel()
{
    impl_->form.Remove(impl_->window);
    if (IsWindow(impl_->window)) {
        DestroyWindow(impl_->window);
    }
}

TEdit::TEdit(TForm& owner, const std::string& /*name*/, TBounds bounds, const std::string& text, ReadOnly readOnly,
             int tabOrder)
    : impl_(std::make_unique<Impl>(Impl{ImplOf(owner), nullptr, clWindowText, {}}))
{
    TForm::Impl& form = ImplOf(owner);
    // A label names the box that follows it, as the dialog manager and
    // screen readers take it.
    if (!form.controls.empty() && form.controls.back().kind == TForm::Impl::Kind::Label) {
        const HWND label = form.controls.back().window;
        std::wstring caption(static_cast<std::size_t>(GetWindowTextLengthW(label)) + 1, L'\0');
        caption.resize(
            static_cast<std::size_t>(GetWindowTextW(label, caption.data(), static_cast<int>(caption.size()))));
        impl_->label = Utf8(caption);
    }
    const DWORD style = WS_TABSTOP | ES_AUTOHSCROLL | (readOnly == ReadOnly::Yes ? ES_READONLY : 0);
    impl_->window = form.Create(L"EDIT", style, WS_EX_CLIENTEDGE, text, form.Place(bounds));
    // Lifts the default limit of 32,767 characters.
    SendMessageW(impl_->window, EM_SETLIMITTEXT, 0, 0);
    form.controls.push_back({impl_->window, TForm::Impl::Kind::Edit, impl_.get(), nullptr});
    form.AddToTabOrder(tabOrder, impl_->window);
}

TEdit::~TEdit()
{
    impl_->form.Remove(impl_->window);
    if (IsWindow(impl_->window)) {
        DestroyWindow(impl_->window);
    }
}

std::string TEdit::Text() const
{
    const int length = GetWindowTextLengthW(impl_->window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(impl_->window, text.data(), length + 1)));
    return Utf8(text);
}

void TEdit::SetText(const std::string& text) { SetWindowTextW(impl_->window, Wide(text).c_str()); }

std::string TEdit::TypedText() const
{
    std::string refusal;
    std::optional<std::string> text = ToAnsiCodePage(Text(), refusal);
    if (!text) {
        throw std::runtime_error(impl_->label.empty() ? refusal : impl_->label + ": " + refusal);
    }
    return *std::move(text);
}

TColor TEdit::FontColor() const { return impl_->fontColor; }

void TEdit::SetFontColor(TColor color)
{
    impl_->fontColor = color;
    InvalidateRect(impl_->window, nullptr, TRUE);
}

TButton::TButton(TForm& owner, const std::string& /*name*/, TBounds bounds, const std::string& caption, int tabOrder,
                 TNotifyEvent onClick)
    : impl_(std::make_unique<Impl>(Impl{ImplOf(owner), nullptr, std::move(onClick)}))
{
    TForm::Impl& form = ImplOf(owner);
    // BS_NOTIFY: the focus notifications that give the focused button the
    // default button's look.
    impl_->window = form.Create(L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON | BS_NOTIFY, 0, caption, form.Place(bounds));
    form.controls.push_back({impl_->window, TForm::Impl::Kind::Button, nullptr, this});
    form.AddToTabOrder(tabOrder, impl_->window);
}

TButton::~TButton()
{
    impl_->form.Remove(impl_->window);
    if (IsWindow(impl_->window)) {
        DestroyWindow(impl_->window);
    }
}

void EndLoopWithForm(TForm& form) { ImplOf(form).quitWhenDestroyed = true; }

HWND NativeWindow(const TForm& form) { return ImplOf(form).window; }
HWND NativeWindow(const TLabel& label) { return ImplOf(label).window; }
HWND NativeWindow(const TEdit& edit) { return ImplOf(edit).window; }
HWND NativeWindow(const TButton& button) { return ImplOf(button).window; }

bool PreTranslateLayerMessage(MSG& message)
{
    const HWND root = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    const auto& forms = LiveForms();
    const auto form =
        std::find_if(forms.begin(), forms.end(), [root](const TForm::Impl* f) { return f->window == root; });
    if (root == nullptr || form == forms.end()) {
        return false;
    }
    if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN) {
        const HWND focus = GetFocus();
        const TForm::Impl::Control* entry = (*form)->Find(focus);
        if (entry != nullptr && entry->kind == TForm::Impl::Kind::Button) {
            SendMessageW(root, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(focus), BN_CLICKED),
                         reinterpret_cast<LPARAM>(focus));
            return true;
        }
    }
    return IsDialogMessageW(root, &message) != 0;
}

}  // namespace csvtotav::ui
