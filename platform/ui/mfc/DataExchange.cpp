// Dialog data exchange: UpdateData, the control preparation and failure of CDataExchange, the
// number parsing of DDX_Text with the framework's messages, buttons, lists and the checks.
#include "platform/ui/mfc/DataExchange.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "platform/ui/controls/WinControls.h"

namespace {

// The framework's messages for input it cannot take.
constexpr const char* kParseInt = "Please enter an integer.";
constexpr const char* kParseUInt = "Please enter a positive integer.";
constexpr const char* kParseReal = "Please enter a number.";
// Format fills %1 and %2, so DDV_MinMaxInt with 1 and 10 shows "Please enter an integer between 1
// and 10."
constexpr const char* kParseIntRange = "Please enter an integer between %1 and %2.";
constexpr const char* kParseStringSize = "Please enter no more than %1 characters.";

// The window whose UpdateData is running, null outside an exchange. UpdateData sets and restores
// it; IsNotificationLockedOut reads it.
HWND lockedOut = nullptr;

// The message with %1 and %2 replaced.
std::string Format(const char* text, const std::string& first, const std::string& second = std::string())
{
    // One pass over the template: inserted text is not scanned again, so a "%1" inside an argument
    // stays as it is. A percent sign not followed by 1 or 2 is copied.
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (p[0] == '%' && (p[1] == '1' || p[1] == '2')) {
            out += p[1] == '1' ? first : second;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

void Tell(const std::string& message) { AfxMessageBox(message.c_str(), MB_OK | MB_ICONEXCLAMATION); }

CString WindowText(HWND window)
{
    int length = ::GetWindowTextLengthA(window);
    // A negative length counts as 0, and the extra element holds the terminator, so the buffer has
    // at least one element.
    std::vector<char> buffer(static_cast<size_t>(length < 0 ? 0 : length) + 1, 0);
    ::GetWindowTextA(window, buffer.data(), static_cast<int>(buffer.size()));
    buffer.back() = 0;
    return CString(buffer.data());
}

// Sets the text only when it differs, so that an unchanged control neither flickers nor notifies.
void SetText(HWND window, const char* text)
{
    if (WindowText(window) != text)
        ::SetWindowTextA(window, text);
}

// Line breaks are not blanks here, so a number followed by one fails to parse.
bool Blank(char c) { return c == ' ' || c == '\t'; }

// The text between blanks, empty when only blanks.
std::string Trimmed(const CString& text)
{
    std::string s(static_cast<LPCSTR>(text));
    // For a text of blanks only, the first loop brings a up to b, the second stops at once and the
    // result is empty.
    size_t a = 0, b = s.size();
    while (a < b && Blank(s[a]))
        ++a;
    while (b > a && Blank(s[b - 1]))
        --b;
    return s.substr(a, b - a);
}

// An optional sign and decimal digits, within [lowest, highest] (highest >= 0).
bool ParseInteger(const std::string& s, long long lowest, long long highest, long long& value)
{
    bool negative = false;
    size_t at = 0;
    if (at < s.size() && (s[at] == '+' || s[at] == '-')) {
        negative = s[at] == '-';
        ++at;
    }
    // An empty text or a lone sign has no digits to parse.
    if (at == s.size() || highest < 0)
        return false;
    // Unsigned, because the magnitude of the lowest long long, 9223372036854775808, does not fit a
    // long long.
    unsigned long long magnitude = 0;
    const char* first = s.data() + at;
    const char* last = s.data() + s.size();
    auto [end, error] = std::from_chars(first, last, magnitude, 10);
    // The error catches overflow and a second sign, as in "--5"; the end check catches trailing
    // characters, as in "12x".
    if (error != std::errc() || end != last)
        return false;
    // "-0" skips this branch and counts as plain zero, so an unsigned field takes it too.
    if (negative && magnitude != 0) {
        if (lowest >= 0)
            return false;
        // |lowest| without overflow: -(lowest + 1) + 1.
        unsigned long long limit = static_cast<unsigned long long>(-(lowest + 1)) + 1;
        // For an int the limit is 2147483647 + 1 = 2147483648, so "-2147483648" passes and
        // "-2147483649" fails.
        if (magnitude > limit)
            return false;
        // Subtracting 1 before the cast keeps the largest magnitude within long long; negating and
        // subtracting 1 again then gives the exact value.
        value = -static_cast<long long>(magnitude - 1) - 1;
        return true;
    }
    if (magnitude > static_cast<unsigned long long>(highest) || (magnitude == 0 && lowest > 0))
        return false;
    value = static_cast<long long>(magnitude);
    return true;
}

// [sign] digits [. digits] or [sign] . digits, then [e [sign] digits]; finite.
bool ParseReal(const std::string& s, double largest, double& value)
{
    // The scan settles the grammar before from_chars converts, which keeps out words such as "inf"
    // and "nan" that from_chars would accept.
    size_t at = 0;
    bool negative = false;
    if (at < s.size() && (s[at] == '+' || s[at] == '-')) {
        negative = s[at] == '-';
        ++at;
    }
    size_t start = at, digits = 0;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9')
        ++at, ++digits;
    if (at < s.size() && s[at] == '.') {
        ++at;
        while (at < s.size() && s[at] >= '0' && s[at] <= '9')
            ++at, ++digits;
    }
    // Digits on both sides of the point are counted together: "5." and ".5" pass, "." and "-." do
    // not.
    if (digits == 0)
        return false;
    if (at < s.size() && (s[at] == 'e' || s[at] == 'E')) {
        ++at;
        if (at < s.size() && (s[at] == '+' || s[at] == '-'))
            ++at;
        size_t exponentDigits = 0;
        while (at < s.size() && s[at] >= '0' && s[at] <= '9')
            ++at, ++exponentDigits;
        // An exponent mark needs digits after it, so "1e" and "1e+" fail.
        if (exponentDigits == 0)
            return false;
    }
    if (at != s.size())
        return false;
    // The sign is left out because from_chars takes no leading plus; it is applied again to the
    // result.
    std::string number = s.substr(start);
    if (!number.empty() && number[0] == '.')
        number.insert(number.begin(), '0');
    double parsed = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), parsed);
    // A number beyond double's range, such as "1e999", comes back as an error. The bound serves
    // narrower targets: "1e39" is a fine double but exceeds FLT_MAX.
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(parsed) ||
        std::fabs(parsed) > largest)
        return false;
    value = negative ? -parsed : parsed;
    return true;
}

// The limits of T bound the input, and the format must match T because the value goes to snprintf
// as it is.
template <typename T>
void IntegerText(CDataExchange* dx, int id, T& value, const char* format, const char* message)
{
    HWND control = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate) {
        long long parsed = 0;
        if (!ParseInteger(Trimmed(WindowText(control)), std::numeric_limits<T>::min(), std::numeric_limits<T>::max(),
                          parsed)) {
            Tell(message);
            // Fail throws, so the assignment below is not reached and the caller's value stays
            // unchanged. The message comes first because UpdateData handles that exception
            // silently.
            dx->Fail();
        }
        value = static_cast<T>(parsed);
    } else {
        char text[32];
        std::snprintf(text, sizeof text, format, value);
        SetText(control, text);
    }
}

// The precision counts significant digits, not decimals: with 15 of them 0.1 shows as "0.1" and
// not as 0.10000000000000001.
void RealText(CDataExchange* dx, int id, double& value, int precision, double largest)
{
    HWND control = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate) {
        double parsed = 0;
        if (!ParseReal(Trimmed(WindowText(control)), largest, parsed)) {
            Tell(kParseReal);
            dx->Fail();
        }
        value = parsed;
    } else {
        char text[64];
        std::snprintf(text, sizeof text, "%.*g", precision, value);
        SetText(control, text);
    }
}

}  // namespace

namespace tkx::mfc {

// Applies the same trimming and grammar as the dialog fields, but reports failure only by its
// result. A null text fails and leaves the value alone.
bool ParseDialogInteger(const char* text, long long lowest, long long highest, long long& value)
{
    return text && ParseInteger(Trimmed(CString(text)), lowest, highest, value);
}

bool ParseDialogReal(const char* text, double largest, double& value)
{
    return text && ParseReal(Trimmed(CString(text)), largest, value);
}

// The null test keeps a null window from matching when no exchange is running.
bool IsNotificationLockedOut(HWND window) { return window && window == lockedOut; }
}  // namespace tkx::mfc

// ---- UpdateData and CDataExchange ------------------------------------------------------------

BOOL CWnd::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    // DoDataExchange may lead to another window's UpdateData; saving the outer window lets the
    // nested call put it back when it ends.
    HWND outer = lockedOut;
    lockedOut = m_hWnd;
    BOOL ok = FALSE;
    try {
        // The first exception ends the exchange: fields handled before it keep their new values,
        // later ones are not reached, and the result is FALSE.
        DoDataExchange(&dx);
        ok = TRUE;
    } catch (CUserException* e) {
        // A failed check: the user has been told.
        e->Delete();
    } catch (CException* e) {
        e->ReportError(MB_ICONEXCLAMATION);
        e->Delete();
    } catch (const std::bad_alloc&) {
        AfxMessageBox("Out of memory.", MB_OK | MB_ICONEXCLAMATION);
    }
    lockedOut = outer;
    return ok;
}

HWND CDataExchange::PrepareCtrl(int id)
{
    // A missing dialog and an id without a control end the same way, in an exception, so callers
    // use the returned handle without a test.
    HWND control = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, id) : nullptr;
    if (!control)
        throw new CNotSupportedException;
    // Fail and DDV_MaxChars work on this last prepared control, so a check belongs right after the
    // exchange of its own field.
    m_hWndLastControl = control;
    m_bEditLastControl = FALSE;
    return control;
}

HWND CDataExchange::PrepareEditCtrl(int id)
{
    HWND control = PrepareCtrl(id);
    // Set after PrepareCtrl, which clears the flag for every control.
    m_bEditLastControl = TRUE;
    return control;
}

// Does not return: it throws in both directions, but moves the focus only when saving.
void CDataExchange::Fail()
{
    if (m_bSaveAndValidate && m_hWndLastControl && ::IsWindow(m_hWndLastControl)) {
        // The nonzero last argument says that the first one is a window handle. Going through the
        // dialog rather than SetFocus lets it keep its default button in step with the focus.
        if (m_pDlgWnd && m_pDlgWnd->m_hWnd)
            ::SendMessageA(m_pDlgWnd->m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_hWndLastControl), 1);
        else
            ::SetFocus(m_hWndLastControl);
        // Selects the whole text, so that typing replaces the rejected input.
        if (m_bEditLastControl)
            ::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    throw new CUserException;
}

// ---- Controls and texts ----------------------------------------------------------------------

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    // UpdateData runs many times over a dialog's life; the control is subclassed on the first run
    // and skipped once attached.
    if (control.m_hWnd)
        return;
    HWND window = dx->PrepareCtrl(id);
    if (!control.SubclassWindow(window))
        throw new CNotSupportedException;
}

void DDX_Text(CDataExchange* dx, int id, CString& value)
{
    // Text is taken as it stands, blanks included, unlike the number fields, which are trimmed
    // first.
    HWND control = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = WindowText(control);
    else
        SetText(control, value);
}

void DDX_Text(CDataExchange* dx, int id, int& value) { IntegerText(dx, id, value, "%d", kParseInt); }
// With UINT the lowest value is 0, so "-1" is refused with the unsigned message.
void DDX_Text(CDataExchange* dx, int id, UINT& value) { IntegerText(dx, id, value, "%u", kParseUInt); }
void DDX_Text(CDataExchange* dx, int id, long& value) { IntegerText(dx, id, value, "%ld", kParseInt); }

void DDX_Text(CDataExchange* dx, int id, double& value) { RealText(dx, id, value, DBL_DIG, DBL_MAX); }

void DDX_Text(CDataExchange* dx, int id, float& value)
{
    // When showing, the value goes to double and back without change. When saving, FLT_MAX bounds
    // the parsed number so that the cast below stays in range.
    double wide = value;
    RealText(dx, id, wide, FLT_DIG, FLT_MAX);
    value = static_cast<float>(wide);
}

// ---- Buttons ---------------------------------------------------------------------------------

void DDX_Check(CDataExchange* dx, int id, int& value)
{
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) {
        value = static_cast<int>(::SendMessageA(control, BM_GETCHECK, 0, 0));
    } else {
        // Anything but the three states shows unchecked.
        int state = value >= 0 && value <= 2 ? value : 0;
        ::SendMessageA(control, BM_SETCHECK, static_cast<WPARAM>(state), 0);
    }
}

// The value is the zero-based position among the group's radio buttons, -1 when none is checked.
// The id must name the first button, as the walk only goes forward.
void DDX_Radio(CDataExchange* dx, int id, int& value)
{
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = -1;
    // The group: this control and its following siblings up to the next WS_GROUP.
    int index = 0;
    for (HWND h = control; h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        // The first control normally carries WS_GROUP itself, so it is exempt from the test that
        // ends the group.
        if (h != control && (::GetWindowLongA(h, GWL_STYLE) & WS_GROUP))
            break;
        // Other controls between the buttons are passed over without taking an index: radio,
        // label, radio gives 0 and 1.
        if (!(::SendMessageA(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
            continue;
        if (dx->m_bSaveAndValidate) {
            // The first checked button wins; later ones no longer find the value negative.
            if (::SendMessageA(h, BM_GETCHECK, 0, 0) == BST_CHECKED && value < 0)
                value = index;
        } else {
            ::SendMessageA(h, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}

// ---- Lists -----------------------------------------------------------------------------------

void DDX_CBIndex(CDataExchange* dx, int id, int& value)
{
    // No selection reads as -1, and showing -1 clears the selection.
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessageA(control, CB_GETCURSEL, 0, 0));
    else
        ::SendMessageA(control, CB_SETCURSEL, static_cast<WPARAM>(value), 0);
}

void DDX_LBIndex(CDataExchange* dx, int id, int& value)
{
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessageA(control, LB_GETCURSEL, 0, 0));
    else
        ::SendMessageA(control, LB_SETCURSEL, static_cast<WPARAM>(value), 0);
}

namespace {

// Saving reads the control's text, not the list index. Showing tries the list first: the inexact
// search takes the first item that begins with the value, so "Re" can select "Red", while the
// exact one needs the whole string.
void ComboString(CDataExchange* dx, int id, CString& value, bool exact)
{
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) {
        value = WindowText(control);
        return;
    }
    LPARAM text = reinterpret_cast<LPARAM>(static_cast<LPCSTR>(value));
    // A start index of -1 searches the list from its beginning.
    WPARAM all = static_cast<WPARAM>(-1);
    if (exact) {
        LRESULT index = ::SendMessageA(control, CB_FINDSTRINGEXACT, all, text);
        if (index >= 0) {
            ::SendMessageA(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
            return;
        }
    } else if (::SendMessageA(control, CB_SELECTSTRING, all, text) != CB_ERR) {
        return;
    }
    // Not in the list: the edit part shows it (a drop-down list has none and ignores it).
    SetText(control, value);
}

}  // namespace

void DDX_CBString(CDataExchange* dx, int id, CString& value) { ComboString(dx, id, value, false); }
void DDX_CBStringExact(CDataExchange* dx, int id, CString& value) { ComboString(dx, id, value, true); }

// Without a selection, saving gives an empty string. Showing selects the first item that begins
// with the value; if none does, the selection stays as it was.
void DDX_LBString(CDataExchange* dx, int id, CString& value)
{
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) {
        int index = static_cast<int>(::SendMessageA(control, LB_GETCURSEL, 0, 0));
        value.Empty();
        if (index < 0)
            return;
        LRESULT length = ::SendMessageA(control, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
        if (length < 0)
            return;
        // LB_GETTEXTLEN leaves out the terminator, hence the extra element.
        std::vector<char> buffer(static_cast<size_t>(length) + 1, 0);
        ::SendMessageA(control, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
        buffer.back() = 0;
        value = buffer.data();
    } else {
        ::SendMessageA(control, LB_SELECTSTRING, static_cast<WPARAM>(-1),
                       reinterpret_cast<LPARAM>(static_cast<LPCSTR>(value)));
    }
}

// ---- Checks ----------------------------------------------------------------------------------

void DDV_MaxChars(CDataExchange* dx, const CString& value, int maximum)
{
    if (dx->m_bSaveAndValidate) {
        // The maximum itself is allowed: with 8, a text of 8 characters passes and one of 9 fails.
        if (value.GetLength() > maximum) {
            Tell(Format(kParseStringSize, std::to_string(maximum)));
            dx->Fail();
        }
    } else if (dx->m_hWndLastControl && dx->m_bEditLastControl) {
        // The edit control takes no more than that.
        ::SendMessageA(dx->m_hWndLastControl, EM_LIMITTEXT, static_cast<WPARAM>(maximum), 0);
    }
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int minimum, int maximum)
{
    // Both bounds are inclusive. Nothing is checked when showing, so a stored value outside the
    // range still appears in the dialog.
    if (!dx->m_bSaveAndValidate || (value >= minimum && value <= maximum))
        return;
    Tell(Format(kParseIntRange, std::to_string(minimum), std::to_string(maximum)));
    dx->Fail();
}
