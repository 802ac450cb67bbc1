/*
 * Holds a named lock for the process in gInstance, and lets a later start call the hook of the
 * instance that owns it.
 */
#include "dataclient/Noyau.h"

#include "dataclient/ApplicationQZ.h"
#include "platform/InstanceUnique.h"
#include "runtime/TracerModule.h"

#include <filesystem>
#include <memory>

namespace {
std::unique_ptr<platform::SingleInstance> gInstance;
}

std::function<void()>& CrochetAfficherInstance()
{
    static std::function<void()> crochet;
    return crochet;
}

bool VerifierInstanceUnique(const std::string& nom, const std::string& dossier)
{
    std::string n = nom;
    if (n.empty()) {
        TApplicationQZ* app = GetApplicationQZ();
        // Keeps only what follows the last path separator; a title ending in one gives an empty
        // name, hence the fallback below.
        n = std::filesystem::path(app ? app->Titre : std::string()).filename().string();
    }
    if (n.empty())
        n = "application";
    auto instance = std::make_unique<platform::SingleInstance>(n.substr(0, 255), dossier);
    if (!instance->acquire())
        return true;
    // The hook is looked up at each request, so it may be installed after the lock is taken.
    instance->onShowRequest = [] {
        if (CrochetAfficherInstance())
            CrochetAfficherInstance()();
    };
    gInstance = std::move(instance);
    return false;
}

void LibererInstanceUnique() { gInstance.reset(); }

void InitialiserNoyau() { TracerModule("Initialisation du module Noyau."); }
