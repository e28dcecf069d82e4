/*
 * Locates the installed program and the update copier beside the running executable and starts the
 * copier, either detached or waited for. It also reads a named value from the desktop settings INI
 * file, from which StoredUpdateAddress takes the update address.
 */
#include "UpdateProcesses.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSettings>

#include "SettingsStore.h"
#include "Updater.h"

namespace velmora {

std::string InstalledProgramFile() {
    return (QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(kProgramFileName)).toStdString();
}

std::string UpdateCopierFile() {
    return (QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(kUpdateCopierName)).toStdString();
}

// The copier gets the staged file, the program file and the given process id as its three
// arguments; the error text is filled only when the start fails.
bool StartUpdateCopier(const std::string& staged, const std::string& programFile, qint64 pid, std::string* error) {
    QProcess copier;
    copier.setProgram(QString::fromStdString(UpdateCopierFile()));
    copier.setArguments({QString::fromStdString(staged), QString::fromStdString(programFile), QString::number(pid)});
    if (copier.startDetached()) return true;
    if (error != nullptr) *error = copier.errorString().toStdString();
    return false;
}

// Output and error streams are merged into one text. Returns -1 when the copier does not start or
// does not finish within 120000 ms (two minutes), and also when it crashes; otherwise it returns
// its exit code.
int RunUpdateCopier(const std::string& staged, const std::string& programFile, std::string* output) {
    QProcess copier;
    copier.setProcessChannelMode(QProcess::MergedChannels);
    copier.start(QString::fromStdString(UpdateCopierFile()),
                 {QString::fromStdString(staged), QString::fromStdString(programFile)});
    if (!copier.waitForStarted() || !copier.waitForFinished(120000)) {
        if (output != nullptr) *output = copier.errorString().toStdString();
        return -1;
    }
    if (output != nullptr) *output = copier.readAll().toStdString();
    return copier.exitStatus() == QProcess::NormalExit ? copier.exitCode() : -1;
}

std::string DesktopSetting(const std::string& name) {
    QSettings settings(QString::fromStdString(SettingsFilePath()), QSettings::IniFormat);
    // A missing key gives an empty string.
    const QVariant value = settings.value(QString::fromStdString(name));
    // An unquoted value with commas reads as a list.
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(QStringLiteral(", ")).toStdString();
    return value.toString().toStdString();
}

std::string StoredUpdateAddress() {
    return UpdateAddressFromSetting(DesktopSetting(kUpdateAddressSetting));
}

}  // namespace velmora
