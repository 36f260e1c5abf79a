// The program's settings: QSettings of "Quenvia"/"Tovarel", group "Options", with typed keys.
#pragma once

#include "app/command_table.h"

#include <QString>

namespace tovarel {

class Settings {
public:
    // The last folder chosen with Add Folder; empty when never chosen.
    QString folder() const;
    void setFolder(const QString& folder);
    // True on the first start: "FirstRun" absent or non-zero (it is set to 0 then). Also true when
    // the setting cannot be stored, so the help opens at every start then.
    bool takeFirstRun();
    // Whether conversions keep the timing of stream sounds and FLV tracks; off unless chosen.
    bool keepTiming() const;
    void setKeepTiming(bool keep);
    // Whether exported event sounds are named as the movie exports them; off unless chosen.
    bool exportNames() const;
    void setExportNames(bool use);
    // What the conversion commands write beyond their type (gapless, tags) and which type the
    // WAV and MP3 commands write (FLAC, native codecs); all off unless chosen.
    OutputChoices outputChoices() const;
    void setOutputChoices(const OutputChoices& choices);
};

} // namespace tovarel
