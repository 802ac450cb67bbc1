/*
 * Plugs a data client into the model both ways: outgoing requests pass through a function
 * installed with DefinirClientRequetes, and incoming orders through the client's TraiterOrdreModif
 * handler. Each direction is bound and unbound separately.
 */
#include "dataclient/LiaisonClientDonnees.h"

#include "dataclient/ApplicationNetlib.h"

#include <utility>

TLiaisonClientDonnees::~TLiaisonClientDonnees()
{
    // The installed request function holds this object's address, so it must not outlive it.
    if (requetesLiees_)
        DelierRequetes();
}

void TLiaisonClientDonnees::LierRequetes()
{
    requetesLiees_ = true;
    DefinirClientRequetes([this](uint32_t requete, uint32_t valeur, uint32_t taille, const void* parametre,
                                 bool attente, void* reponse, uint32_t tailleReponse) {
        const bool r = client_.RequeteSynchrone(requete, valeur, taille, parametre, attente, reponse, tailleReponse);
        // SurIssueRequete is read at each request, so it may be set or replaced after binding.
        if (SurIssueRequete)
            SurIssueRequete(client_.IssueDerniereRequete());
        return r;
    });
}

void TLiaisonClientDonnees::DelierRequetes()
{
    requetesLiees_ = false;
    DefinirClientRequetes({});
}

void TLiaisonClientDonnees::LierOrdresModif(std::function<void(const std::string& raison)> surRefus)
{
    // The handler owns surRefus and does not capture this object.
    client_.TraiterOrdreModif = [surRefus = std::move(surRefus)](TOlClient&, const std::uint8_t* donnees,
                                                                 std::uint32_t taille) {
        const TResultatOrdreModif r = AppliquerOrdreModif(donnees, taille);
        if (r.Refuse() && surRefus)
            surRefus(r.Texte());
    };
}

void TLiaisonClientDonnees::DelierOrdresModif() { client_.TraiterOrdreModif = nullptr; }
