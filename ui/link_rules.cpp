// What a hyperlink label shows.
#include "ui/link_rules.h"

#include <array>
#include <utility>

namespace tovarel {
namespace {

// The desktop's reasons for a failed open, by result code.
constexpr std::array<std::pair<int, const char*>, 13> kOpenFailures = {{
    {0, "The operating system is out\nof memory or resources."},
    {2, "The specified file was not found."},
    {3, "The specified path was not found."},
    {5, "The operating system denied\naccess to the specified file."},
    {8, "There was not enough memory to complete the operation."},
    {11, "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
    {26, "A sharing violation occurred. "},
    {27, "The filename association is\nincomplete or invalid."},
    {28, "The DDE transaction could not\nbe completed because the request timed out."},
    {29, "The DDE transaction failed."},
    {30, "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed."},
    {31, "There is no application associated\nwith the given filename extension."},
    {32, "The specified dynamic-link library was not found."},
}};

} // namespace

// Hovering takes precedence over visited, so a visited link under the pointer is drawn in the
// hover colour rather than the visited one.
QColor linkTextColor(bool hovering, bool visited) {
    if (hovering)
        return kHoverLinkColor;
    return visited ? kVisitedLinkColor : kLinkColor;
}

bool linkUnderlined(UnderlineMode mode, bool hovering) {
    switch (mode) {
    case UnderlineMode::Always: return true;
    case UnderlineMode::Never: return false;
    case UnderlineMode::WhileHovering: return hovering;
    }
    // Reached only for a value outside the three named enumerators, such as an UnderlineMode cast
    // from the integer 2, which then reads as not underlined.
    return false;
}

// Starts from the unknown-error text and replaces it only when the table lists the code, so any
// int is accepted; code 7, not listed, gives "Unable to open hyperlink:\n\nUnknown Error (7)
// occurred."
QString hyperlinkErrorText(int code) {
    QString reason = QString("Unknown Error (%1) occurred.").arg(code);
    // The scan runs through all thirteen entries without stopping; each code appears once, so at
    // most one replacement happens.
    for (const auto& [known, text] : kOpenFailures) {
        if (known == code)
            reason = text;
    }
    return "Unable to open hyperlink:\n\n" + reason;
}

} // namespace tovarel
