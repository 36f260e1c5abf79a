// Engine strings (UTF-8) as Qt texts.
#pragma once

#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

namespace tovarel {

// Passes the explicit length, so the view need not end in a null byte and any embedded zero bytes
// are kept.
inline QString toQString(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

inline QStringList toQStringList(const std::vector<std::string>& texts) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(texts.size()));
    // fromStdString decodes UTF-8 as well; reserving first avoids regrowing the list.
    for (const std::string& text : texts)
        list << QString::fromStdString(text);
    return list;
}

} // namespace tovarel
