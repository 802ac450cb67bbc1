/*
 * Keeps a Qt lock file whose path depends on the planning. Prendre stores the lock only once it is
 * obtained, and Relacher, which the destructor also runs, gives it up.
 */
#include "shell/InstanceUnique.h"

#include "platform/CodePage.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

#include <cctype>
#include <cstdlib>

struct TVerrouInstance::Impl {
    std::unique_ptr<QLockFile> verrou;
};

TVerrouInstance::TVerrouInstance() : d(std::make_unique<Impl>()) {}
TVerrouInstance::~TVerrouInstance() { Relacher(); }

std::string TVerrouInstance::Chemin(const std::string& planning)
{
    QString dossier;
    // The variable may list several folders separated by colons; the first one is used.
    if (const char* r = std::getenv("RUNTIME_DIRECTORY"); r && *r)
        dossier = QString::fromUtf8(r).section(':', 0, 0);
    if (dossier.isEmpty())
        dossier = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dossier.isEmpty())
        dossier = QDir::tempPath();
    std::string nom = "quarzel-svcw";
    if (!planning.empty()) {
        nom += "-";
        // The 0x80 test keeps out bytes that the locale may count as letters: "Nord 2" gives
        // "quarzel-svcw-Nord_2.lock".
        for (unsigned char c : planning)
            nom += (std::isalnum(c) && c < 0x80) || c == '-' || c == '_' ? static_cast<char>(c) : '_';
    }
    return QDir(dossier).filePath(QString::fromStdString(nom + ".lock")).toStdString();
}

bool TVerrouInstance::Prendre(const std::string& planning)
{
    // The previous lock goes first, so a failed call leaves none held.
    Relacher();
    auto verrou = std::make_unique<QLockFile>(QString::fromStdString(Chemin(planning)));
    // Zero disables expiry by age, so a long-running instance keeps its lock.
    verrou->setStaleLockTime(0);
    if (!verrou->tryLock(0))
        return false;
    d->verrou = std::move(verrou);
    return true;
}

void TVerrouInstance::Relacher()
{
    if (d->verrou)
        d->verrou->unlock();
    d->verrou.reset();
}
