/*
 * Gives the model a single access point to the operation stack, server requests and change
 * signals, which by default forwards to the data client. ServicesModele() chooses at each call
 * between an installed replacement and that default. Settings pass through ChangerReglage, which
 * either stores at once or hands the choice to ExecuterChangement. The replacement and the mode
 * test are plain globals without locking.
 */
#include "model/frame/ServicesModele.h"

#include "model/frame/ChangementModele.h"

#include "dataclient/ApplicationNetlib.h"
#include "dataclient/EcrGlobale.h"
#include "dataclient/NetXiOutils.h"
#include "dataclient/SupTraitement.h"

#include <algorithm>

namespace {

// While empty, the mode counts as normal, so changes go out as requests.
std::function<bool()> horsModeExclusif;

// The data client's services: the operation stack, the synchronous request,
// the change signals of the network layer.
class TServicesClient final : public IServicesModele {
public:
    bool HorsModeExclusif() override { return horsModeExclusif ? horsModeExclusif() : true; }
    bool EnvoyerRequeteAuServeur(uint32_t code, int32_t parametre, std::span<const uint8_t> donnees,
                                 std::vector<uint8_t>* reponse, uint32_t tailleReponse, bool attente) override
    {
        // Zero-filled, so bytes the request does not write read as 0. It stays empty when no
        // answer is wanted, and a null pointer is then passed.
        std::vector<uint8_t> tampon(reponse ? tailleReponse : 0, 0);
        const bool ok = ::EnvoyerRequeteAuServeur(code, static_cast<uint32_t>(parametre),
                                                  static_cast<uint32_t>(donnees.size()), donnees.data(), attente,
                                                  tampon.empty() ? nullptr : tampon.data(),
                                                  static_cast<uint32_t>(tampon.size()));
        // Replaces the caller's vector even when the request failed, so the result must be tested
        // before the bytes are used.
        if (reponse)
            *reponse = std::move(tampon);
        return ok;
    }
    void EmpilerTraitement(uint32_t code) override { ::EmpilerTraitement(code); }
    void DepilerTraitement() override { ::DepilerTraitement(); }
    uint32_t TraitementCourant() override { return ::TraitementCourant(); }
    void MarquerArticleModifie(uint8_t genre, int32_t numeroTable) override
    {
        ::MarquerArticleModifie(genre, numeroTable);
    }
    void SignalerModificationSession() override
    {
        // In exclusive mode every change that signals the session is one of
        // this copy's own, a setting or a user parameter as well as a record.
        if (!HorsModeExclusif())
            ::CompterModificationLocale();
        // With no globals object the signal is dropped, but the count above has already been made.
        if (TFicheGlobales* g = FicheGlobales())
            g->SignalerModificationSession();
    }
    void CompterModificationLocale() override { ::CompterModificationLocale(); }
};

TServicesClient& Client()
{
    static TServicesClient s;
    return s;
}

IServicesModele* installes = nullptr;

} // namespace

void DefinirHorsModeExclusif(std::function<bool()> f)
{
    horsModeExclusif = std::move(f);
}

IServicesModele& ServicesModele()
{
    return installes ? *installes : Client();
}

// Returns the previous pointer so that a temporary replacement can be put back; null restores the
// default. Ownership is not taken, so the object must outlive its installation.
IServicesModele* InstallerServicesModele(IServicesModele* services)
{
    IServicesModele* precedent = installes;
    installes = services;
    return precedent;
}

bool ChangerReglage(bool inchange, bool local, uint32_t code, int32_t parametre, std::span<const uint8_t> donnees,
                    bool fenetreAttente, void (*stocker)(void*), void* contexte)
{
    // False here means nothing to do, which a caller cannot tell from a refused request.
    if (inchange)
        return false;
    const auto stockerLocalement = [&] {
        stocker(contexte);
        return true;
    };
    TChangementModele c = Requete(code, parametre, donnees);
    c.FenetreAttente = fenetreAttente;
    // Outside exclusive mode this only sends the request: stocker is not called, and the variable
    // keeps its value here.
    if (!local)
        return ExecuterChangement(c, stockerLocalement);
    // The forced local path bypasses the executor, so it pushes the code itself for stocker to run
    // under. Nothing is sent, whatever the mode.
    TGardeTraitementModele garde(code);
    return stockerLocalement();
}
