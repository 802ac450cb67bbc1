// The model's side of the timetable base adapter (kept apart from the
// network base's header, whose state names collide with the model's).
#include "dataclient/ApplicationNetlib.h"
#include "dataclient/EcrGlobale.h"
#include "dataclient/NetXiOutils.h"
#include "model/SupNetBase.h"
#include "model/settings/SupParametre.h"
#include "model/placement/SupTauxOccupation.h"
#include "shell/ComposantsServiceWeb.h"
#include "shell/VerificationPlacementsModele.h"

#include <filesystem>
#include <span>
#include <stdexcept>
#include <vector>

// Moves a timetable base between a stream and the model, and forwards the service's housekeeping
// calls to the model's own functions. Methods that need the base fetch it afresh through
// BaseModele() on every call and keep no pointer. LireBase reports failure by throwing, while
// EcrireBase returns false and the remaining base methods quietly do nothing or return an empty
// name. EcrireBase works only once the base's BaseLue is set.
void TBaseServiceWebModele::LireBase(Stream& flux)
{
    flux.SetPosition(0);
    // A stream in memory is read where it lies; another is copied first.
    std::vector<uint8_t> octets;
    std::span<const uint8_t> vue;
    if (const uint8_t* p = flux.OctetsEnMemoire()) {
        vue = std::span<const uint8_t>(p, static_cast<std::size_t>(flux.Size()));
    } else {
        octets.resize(static_cast<std::size_t>(flux.Size()));
        // An empty stream skips the read; any other must deliver its full size in one call, since
        // a short count throws before the model is touched.
        if (!octets.empty() && flux.Read(octets.data(), static_cast<int64_t>(octets.size())) != flux.Size())
            throw std::runtime_error("flux de la base incomplet");
        vue = octets;
    }
    TSupNetBase* base = BaseModele();
    // Network base 0 is the fallback. If it is not a TSupNetBase the cast gives null, which ends
    // in the exception below.
    if (!base)
        if (TApplicationNetlib* application = GetApplicationNetlib())
            base = dynamic_cast<TSupNetBase*>(application->NetBase(0));
    if (!base)
        throw std::runtime_error("aucune base d'emploi du temps");
    std::string erreur;
    if (!base->OuvrirBase(vue, erreur))
        throw std::runtime_error(erreur);
}

bool TBaseServiceWebModele::EcrireBase(Stream& flux)
{
    TSupNetBase* base = BaseModele();
    if (!base || !base->BaseLue)
        return false;
    // Written whole or not at all: a stream cut by a failed write is empty.
    const std::vector<uint8_t> octets = base->EcrireFlux();
    if (octets.empty())
        return false;
    flux.Write(octets.data(), static_cast<int64_t>(octets.size()));
    return true;
}

std::uint64_t TBaseServiceWebModele::ChangementsLocaux() { return NombreArticlesModifiesLocalement(); }

std::string TBaseServiceWebModele::NomFichierBase()
{
    TSupNetBase* base = BaseModele();
    return base ? base->NomCourt() : std::string();
}

void TBaseServiceWebModele::LibererTables()
{
    if (TSupNetBase* base = BaseModele())
        base->FermerBase();
}


void TBaseServiceWebModele::VerifierPlacementsApresChargement() { VerifierPlacementsModele(OptionsBase); }

// The leading :: reaches the model's free function; without it the method would call itself
// endlessly.
void TBaseServiceWebModele::PreparerTauxOccupation() { ::PreparerTauxOccupation(); }

void TBaseServiceWebModele::AssurerTauxOccupation() { ::AssurerTauxOccupation(); }

void TBaseServiceWebModele::ParametresNonModifies() { ParametresBase().SetModifie(false); }

void TBaseServiceWebModele::SignalerBaseFermee()
{
    TNetBase* base = nullptr;
    if (TApplicationNetlib* application = GetApplicationNetlib())
        base = application->NetBase(0);
    // The order is the reverse of LireBase: network base 0 comes first, the model's base second.
    // With neither, nothing is flagged.
    if (!base)
        base = BaseModele();
    if (base)
        base->Controle().DefinirBaseFermee(true);
}

void TBaseServiceWebModele::ReinitialiserOuverture() { InitialiserAffichageFamilles(); }
