#include "model/frame/ChangementModele.h"

#include "runtime/Journal.h"
#include "runtime/SysUtils.h"

#include <string>
#include <utility>

namespace {

// A record made locally in exclusive mode has no identifier until its base
// is written for the data server: a request naming it by identifier 0
// would name nothing there (or the wrong record). It is not sent; the
// change fails with this line in the log.
bool RefuserSansIdentifiant(const TTableModele* table, uint32_t code)
{
    const std::string nom = table ? table->Nom() : std::string();
    Journaliser(NiveauJournal::Erreur,
                Format("%s : enregistrement sans identifiant (cr\xE9\xE9 en mode exclusif, inconnu du serveur de "
                       "donn\xE9" "es) : la requ\xEAte %s n'est pas envoy\xE9" "e.",
                       {nom, "0x" + IntToHex(code, 8)}));
    return false;
}

// The request and its answer; false when nothing is sent, the request
// fails or its answer does not do what the change says.
bool EnvoyerEtLire(const TChangementModele& c, std::vector<uint8_t>& reponse)
{
    IServicesModele& s = ServicesModele();
    if (c.Condition && !c.Condition())
        return false;
    if ((c.Nomme && c.Parametre == 0) || (c.SansIdentifiant && c.SansIdentifiant()))
        return RefuserSansIdentifiant(c.Table, c.Code);
    switch (c.Reponse) {
    case TReponseChangement::Aucune:
        return s.EnvoyerRequeteAuServeur(c.Code, c.Parametre, c.Donnees, nullptr, 0, c.FenetreAttente);
    case TReponseChangement::Selection:
    case TReponseChangement::SelectionSansResultat: {
        if (!s.EnvoyerRequeteAuServeur(c.Code, c.Parametre, c.Donnees, &reponse, 4, c.FenetreAttente))
            return false;
        const bool trouve = reponse.size() >= 4 && c.Table && c.Table->Selectionner(LireI32(reponse.data()));
        if (!trouve && reponse.size() >= 4 && c.Table && c.Reponse == TReponseChangement::Selection)
            // Done on the server, yet not here: the order that brings the
            // record did not reach these tables, and the change is answered
            // as failed.
            Journaliser(NiveauJournal::Avertissement,
                        Format("%s : la requ\xEAte %s a \xE9t\xE9 faite par le serveur de donn\xE9" "es, mais "
                               "l'enregistrement %d qu'elle nomme n'est pas dans la base.",
                               {c.Table->Nom(), "0x" + IntToHex(c.Code, 8), LireI32(reponse.data())}));
        return c.Reponse == TReponseChangement::Selection ? trouve : true;
    }
    case TReponseChangement::Donnees:
        return s.EnvoyerRequeteAuServeur(c.Code, c.Parametre, c.Donnees, &reponse, c.TailleReponse,
                                         c.FenetreAttente) &&
               reponse.size() >= c.TailleMinimale;
    }
    return false;
}

bool Envoyer(const TChangementModele& c)
{
    std::vector<uint8_t> reponse;
    const bool ok = EnvoyerEtLire(c, reponse);
    if (ok && c.Recevoir)
        c.Recevoir(reponse);
    return ok;
}

} // namespace

TChangementModele Requete(uint32_t code, int32_t parametre, std::span<const uint8_t> donnees)
{
    TChangementModele c;
    c.Code = code;
    c.Parametre = parametre;
    c.Donnees.assign(donnees.begin(), donnees.end());
    return c;
}

TChangementModele RequeteCreation(TTableModele& table, uint32_t code, std::span<const uint8_t> donnees)
{
    TChangementModele c = Requete(code, 0, donnees);
    c.Reponse = TReponseChangement::Selection;
    c.Table = &table;
    return c;
}

TChangementModele RequeteDuCourant(TTableModele& table, uint32_t code, std::span<const uint8_t> donnees)
{
    return RequeteNommee(table, code, table.Existe() ? table.IdentifiantCourant() : 0, donnees);
}

TChangementModele RequeteNommee(TTableModele& table, uint32_t code, int32_t identifiant,
                                std::span<const uint8_t> donnees)
{
    TChangementModele c = Requete(code, identifiant, donnees);
    c.Table = &table;
    c.Nomme = true;
    return c;
}

TChangementModele RequeteEnsemble(TTableModele& table, uint32_t code, std::vector<uint8_t> entete,
                                  TypeEnsembleTrie& ensemble, std::size_t zeros)
{
    const std::vector<uint8_t> buffer = table.ConstruireBufferIdentifiants(ensemble);
    entete.insert(entete.end(), buffer.begin(), buffer.end());
    entete.insert(entete.end(), zeros, 0);
    TChangementModele c = Requete(code, 0, entete);
    c.Table = &table;
    c.Reponse = TReponseChangement::Donnees;
    c.TailleReponse = static_cast<uint32_t>(buffer.size());
    c.Recevoir = [&table, &ensemble](std::span<const uint8_t> reponse) {
        EnsembleVider(ensemble);
        EnsembleInitialiser(ensemble);
        table.DecoderBufferIdentifiants(reponse, ensemble);
    };
    return c;
}

bool EnModeExclusif()
{
    return !ServicesModele().HorsModeExclusif();
}

bool ExecuterChangement(const TChangementModele& changement, const std::function<bool()>& local)
{
    const bool exclusif = EnModeExclusif();
    const auto executer = [&] {
        if (!exclusif)
            return Envoyer(changement);
        if (!local)
            return true;
        // Counted whatever its result: a local change that fails may have
        // changed part of what it meant to.
        ServicesModele().CompterModificationLocale();
        return local();
    };
    if (!changement.Empiler || (exclusif && changement.EmpilerPourRequeteSeule))
        return executer();
    TGardeTraitementModele garde(changement.Code);
    return executer();
}

bool StockerCourant(TTableModele& table)
{
    if (!XiModifier(table.Handle()) || XiStatut() != 0) {
        XiAllerA(table.Handle(), table.NumeroCourant()); // the work record back to the stored record
        return false;
    }
    IServicesModele& s = ServicesModele();
    s.MarquerArticleModifie(1, table.NumeroTable());
    s.SignalerModificationSession();
    return true;
}
