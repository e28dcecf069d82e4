/*
 * Implements the settings store over an INI file, opening a fresh QSettings for every call so each
 * read sees the file as it is now. Group and name join into a QSettings key path, writes and
 * removals sync at once, and a failed sync becomes an EInOutError naming the file.
 */
#include "TQSettingsStore.h"

#include <QSettings>
#include <QStringList>

#include "KVL_Error.h"

namespace velmora {
namespace {

// An empty group gives a bare key, which QSettings in INI format keeps under [General]; otherwise
// the key is "group/name", e.g. "Paths/Home".
QString Key(std::string_view group, std::string_view name) {
    const QString value = QString::fromUtf8(name.data(), qsizetype(name.size()));
    if (group.empty()) return value;
    return QString::fromUtf8(group.data(), qsizetype(group.size())) + QLatin1Char('/') + value;
}

void Commit(QSettings& settings, const std::string& path) {
    settings.sync();
    // Only AccessError is reported as access denied; any other non-OK status, which is a format
    // error, is reported as damage.
    if (settings.status() != QSettings::NoError)
        throw EInOutError(path, settings.status() == QSettings::AccessError ? "access denied"
                                                                            : "the settings file is damaged");
}

}  // namespace

TQSettingsStore::TQSettingsStore(std::string path) : path_(std::move(path)) {}

std::optional<std::string> TQSettingsStore::Find(std::string_view group, std::string_view name) {
    QSettings settings(QString::fromStdString(path_), QSettings::IniFormat);
    const QVariant value = settings.value(Key(group, name));
    if (!value.isValid()) return std::nullopt;
    // An unquoted value with commas, as an editor may leave it, reads as a
    // list; the store knows only texts.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", ")).toStdString();
    return value.toString().toStdString();
}

void TQSettingsStore::Write(std::string_view group, std::string_view name, std::string_view value) {
    QSettings settings(QString::fromStdString(path_), QSettings::IniFormat);
    settings.setValue(Key(group, name), QString::fromUtf8(value.data(), qsizetype(value.size())));
    Commit(settings, path_);
}

void TQSettingsStore::Remove(std::string_view group, std::string_view name) {
    QSettings settings(QString::fromStdString(path_), QSettings::IniFormat);
    // Removing an absent key returns without syncing, so it never raises.
    if (!settings.contains(Key(group, name))) return;
    settings.remove(Key(group, name));
    Commit(settings, path_);
}

std::vector<std::string> TQSettingsStore::Names(std::string_view group) {
    QSettings settings(QString::fromStdString(path_), QSettings::IniFormat);
    if (!group.empty()) settings.beginGroup(QString::fromUtf8(group.data(), qsizetype(group.size())));
    QStringList keys = settings.childKeys();
    // Sorted, so callers get the names in a fixed order whatever the order in the file.
    keys.sort();
    std::vector<std::string> names;
    for (const QString& key : keys) names.push_back(key.toStdString());
    return names;
}

}  // namespace velmora
