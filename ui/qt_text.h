// Engine strings (UTF-8) as Qt texts.
#pragma once

#include <QStringList>
#include <string>
#include <vector>

namespace tovarel {

inline QStringList toQStringList(const std::vector<std::string>& texts) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(texts.size()));
    for (const std::string& text : texts)
        list << QString::fromStdString(text);
    return list;
}

} // namespace tovarel
