// A cursor for the length of a scope: the wait cursor while the program works, the ordinary
// pointer over a question asked meanwhile.
#pragma once

#include <QApplication>

namespace tovarel {

class CursorScope {
public:
    explicit CursorScope(Qt::CursorShape shape) { QApplication::setOverrideCursor(shape); }
    ~CursorScope() { QApplication::restoreOverrideCursor(); }
    CursorScope(const CursorScope&) = delete;
    CursorScope& operator=(const CursorScope&) = delete;
};

class WaitCursor : public CursorScope {
public:
    WaitCursor() : CursorScope(Qt::WaitCursor) {}
};

} // namespace tovarel
