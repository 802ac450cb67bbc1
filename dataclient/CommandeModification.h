// Modification commands: network notifications that name one data object of
// base 0 and, run, ask it to apply them (TCustomNetDonnee::TraiterCommande).
// Read from the CMD blocks of a base file and run in place.
//
// Request part after the order's own: the data object's name (Int32 length,
// bytes); for an article command also an Int32 size and that many raw bytes.
#pragma once

#include "dataclient/NetDonnee.h"
#include "messaging/OrdreReseau.h"

#include <string>
#include <vector>

class TCommandeModification : public TNotificationReseau {
    QZ_CLASSE(TCommandeModification)
    explicit TCommandeModification(TCustomNetDonnee* donnee = nullptr);
    explicit TCommandeModification(TVierge v) : TNotificationReseau(v) {}

    // The data object the command applies to; nullptr when the name it was
    // read with names none (exact case) in base 0.
    TCustomNetDonnee* NetDonnee() const { return donnee_; }
    const std::string& NomDonnee() const { return nom_; }

    // The data object's TraiterCommande, or "%s.Traiter : FNetDonnee non trouvée".
    TResultat* Traiter() override;
    void EcrireRequete(IFormatter& f) override;
    void LireRequete(IFormatter& f) override;

private:
    TCustomNetDonnee* donnee_ = nullptr;
    std::string nom_;
};

class TCommandeModificationArticle : public TCommandeModification {
    QZ_CLASSE(TCommandeModificationArticle)
    TCommandeModificationArticle(TCustomNetDonnee* donnee, std::vector<uint8_t> article);
    explicit TCommandeModificationArticle(TVierge v) : TCommandeModification(v) {}

    const std::vector<uint8_t>& Article() const { return article_; }
    void EcrireRequete(IFormatter& f) override;
    void LireRequete(IFormatter& f) override;

private:
    std::vector<uint8_t> article_;
};

// Module initialisation: the published properties of the article command
// (Ident, _Commande), both classes by name and on the list of orders that
// may be read back.
void InitialiserCommandeModification();
