// The program's settings.
#include "app/settings.h"

#include <QSettings>

namespace tovarel {
namespace {

// A setting's name and the value a read returns when the store has none.
template <typename T>
struct Key {
    const char* name;
    T fallback;
};

constexpr const char* kOrganisation = "Quenvia";
constexpr const char* kApplication = "Tovarel";
constexpr const char* kGroup = "Options";
constexpr Key<const char*> kFolder{"Folder", ""};
// Defaults to 1, so a store without this key counts as a first run.
constexpr Key<int> kFirstRun{"FirstRun", 1};
constexpr Key<int> kKeepTiming{"KeepTiming", 0};
constexpr Key<int> kExportNames{"ExportNames", 0};
constexpr Key<int> kGapless{"Gapless", 0};
constexpr Key<int> kWriteTags{"WriteTags", 0};
constexpr Key<int> kLosslessAsFlac{"LosslessAsFlac", 0};
constexpr Key<int> kKeepNativeCodecs{"KeepNativeCodecs", 0};

// The output choices and where each is kept.
struct ChoiceKey {
    const Key<int>* key;
    // A pointer to member, so one loop reads and writes each flag of OutputChoices under its key.
    bool OutputChoices::*choice;
};
constexpr ChoiceKey kChoiceKeys[] = {
    {&kGapless, &OutputChoices::gapless},
    {&kWriteTags, &OutputChoices::tags},
    {&kLosslessAsFlac, &OutputChoices::flac},
    {&kKeepNativeCodecs, &OutputChoices::native},
};

// The program's settings, opened on their group.
class Options : public QSettings {
public:
    // Every accessor builds a short-lived Options, which opens the store afresh and enters the
    // group; flags are kept as the integers 0 and 1.
    Options() : QSettings(kOrganisation, kApplication) { beginGroup(kGroup); }
};

} // namespace

QString Settings::folder() const { return Options().value(kFolder.name, kFolder.fallback).toString(); }

void Settings::setFolder(const QString& folder) { Options().setValue(kFolder.name, folder); }

bool Settings::keepTiming() const { return Options().value(kKeepTiming.name, kKeepTiming.fallback).toInt() != 0; }

void Settings::setKeepTiming(bool keep) { Options().setValue(kKeepTiming.name, keep ? 1 : 0); }

bool Settings::exportNames() const { return Options().value(kExportNames.name, kExportNames.fallback).toInt() != 0; }

void Settings::setExportNames(bool use) { Options().setValue(kExportNames.name, use ? 1 : 0); }

OutputChoices Settings::outputChoices() const {
    const Options options;
    OutputChoices choices;
    for (const ChoiceKey& entry : kChoiceKeys)
        choices.*entry.choice = options.value(entry.key->name, entry.key->fallback).toInt() != 0;
    return choices;
}

void Settings::setOutputChoices(const OutputChoices& choices) {
    Options options;
    for (const ChoiceKey& entry : kChoiceKeys)
        options.setValue(entry.key->name, choices.*entry.choice ? 1 : 0);
}

bool Settings::takeFirstRun() {
    Options settings;
    const bool first = settings.value(kFirstRun.name, kFirstRun.fallback).toInt() != 0;
    if (first)
        settings.setValue(kFirstRun.name, 0);
    // Writing now makes status report whether the store could be written; on failure the result is
    // true, so the first-run path is taken again at the next start.
    settings.sync();
    return first || settings.status() != QSettings::NoError;
}

} // namespace tovarel
