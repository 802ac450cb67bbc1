// qz-data-probe: a second data client for the tests, in a process of its
// own (the model is one per process). It logs in to a data server, loads
// the base into the program's model and keeps it in step with the orders
// the server pushes, while it answers line commands read on stdin:
//
//   list <name>   the records of the table of that name (".CIV"): one line
//                 "enr <identifier>\t<name>\t<network record in hex>" per
//                 live record, in record-number order (the name: the
//                 table's name field, else the first text of its network
//                 layout, else empty), then
//                 "fin <name> <count>"; "erreur <text>" for an unknown table;
//                 "@UTILISATEURS" and "@GROUPES" list the user base's users
//                 (name: the code; record: the name, then the bytes
//                 allowed-to-administer and password-changeable, never the
//                 password) and groups (name: the group's name; record: its
//                 80 bytes)
//   rights        the rights of the logged-in user on the planning served:
//                 "droits <42 digits 0 or 1>", the fields of TypeDroits in
//                 their order
//   quit          ends the process (so does the end of stdin)
//
// Lines it writes on its own: "pret" once the base is loaded, "echec
// <text>" when the connection or the login fails (the process then ends
// with status 1), "ordre" for each pushed order the model applied, "refus
// <text>" for one it refused.
//
// qz-data-probe <host> <port> <user> <password>
#include "dataclient/ApplicationNetlib.h"
#include "messaging/BaseUtilisateurs.h"
#include "messaging/ClientDonnees.h"
#include "messaging/ParametresClientServeur.h"
#include "model/frame/ChampsReseau.h"
#include "model/RegistreTables.h"
#include "model/settings/SupDroits.h"
#include "model/SupNetBase.h"
#include "model/frame/ServicesModele.h"
#include "model/settings/SupParametre.h"
#include "platform/MessageLoop.h"
#include "tests/dataclient/Support.h"
#include "tests/support/SondeDonnees.h"

#include <QSocketNotifier>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

class ApplicationSonde : public TApplicationNetlib {
protected:
    std::unique_ptr<TNetBase> CreerBase() override { return CreerSupNetBase(); }
};

void ecrire(const std::string& ligne)
{
    std::cout << ligne << '\n' << std::flush;
}

// The rights of that user on that planning, as the program computes them
// for its logged-in user; the user module's globals are put back after.
void droits(const std::string& code, std::uint32_t planning)
{
    TBaseUtilisateurs& b = BaseUtilisateurs();
    const std::string codeAvant = b.CodeUtilisateurConnecte;
    const std::uint32_t profilAvant = ProfilServeurCourant();
    b.CodeUtilisateurConnecte = code;
    DefinirProfilServeurCourant(planning);
    const TypeDroits d = DroitsUtilisateurCourant();
    b.CodeUtilisateurConnecte = codeAvant;
    DefinirProfilServeurCourant(profilAvant);
    std::string chiffres;
    for (int i = 0; i < TypeDroits::Nombre; ++i)
        chiffres += d.Champ(i) ? '1' : '0';
    ecrire("droits " + chiffres);
}

// The current record's name, as the list shows it.
std::string nomCourant(const TTableModele& t)
{
    if (t.Definition().ChampNom >= 0)
        return t.NomCourant();
    for (const TChampReseau& c : t.Disposition().Champs)
        if (c.Genre == TGenreChamp::Texte && c.Local >= 0)
            return t.TexteCourant(c.Local, (c.LongueurLocale ? c.LongueurLocale : c.Longueur) - 1);
    return {};
}

void listerUtilisateurs(const std::string& nom)
{
    TBaseUtilisateurs& b = BaseUtilisateurs();
    std::size_t compte = 0;
    if (nom == "@UTILISATEURS") {
        compte = b.Utilisateurs.Nombre();
        for (std::size_t i = 0; i < compte; ++i) {
            const TypeUtilisateur& u = b.Utilisateurs.Enregistrement(i);
            std::vector<std::uint8_t> r(u.Affichage.begin(), u.Affichage.end());
            r.push_back(u.AutoriseAdministrer ? 1 : 0);
            r.push_back(u.MotDePasseModifiable ? 1 : 0);
            ecrire("enr " + std::to_string(u.Numero) + "\t" + u.Code + "\t" + qztest::hexaMajuscules(r));
        }
    } else {
        compte = b.Groupes.Nombre();
        for (std::size_t i = 0; i < compte; ++i) {
            const TypeGroupeUtilisateurs& g = b.Groupes.Enregistrement(i);
            const auto octets = g.VersOctets();
            ecrire("enr " + std::to_string(g.Numero) + "\t" + g.Nom + "\t" +
                   qztest::hexaMajuscules(std::vector<std::uint8_t>(octets.begin(), octets.end())));
        }
    }
    ecrire("fin " + nom + " " + std::to_string(compte));
}

void lister(TSupNetBase& base, const std::string& nom)
{
    if (nom == "@UTILISATEURS" || nom == "@GROUPES") {
        listerUtilisateurs(nom);
        return;
    }
    for (const TEnregistrementTable& rangee : RegistreTables()) {
        if (nom != rangee.Nom)
            continue;
        TTableModele* t = base.Unite(rangee.Slot);
        if (!t || !t->Existe()) {
            ecrire("erreur " + nom + " is not loaded");
            return;
        }
        int compte = 0;
        t->Empiler();
        std::vector<std::uint8_t> reseau(static_cast<std::size_t>(t->TailleReseau()));
        // Numbers freed by a deletion leave holes below the highest live
        // one: walk until every live record has been seen.
        const std::uint32_t vivants = t->Nombre();
        for (std::uint32_t n = 1; static_cast<std::uint32_t>(compte) < vivants; ++n) {
            if (!t->AllerA(n))
                continue;
            const int32_t id = t->IdentifiantCourant();
            std::fill(reseau.begin(), reseau.end(), 0);
            const bool converti = t->VersReseau(t->Disposition(), t->Travail(), reseau.data(), id, 1);
            ecrire("enr " + std::to_string(id) + "\t" + nomCourant(*t) + "\t" + (converti ? qztest::hexaMajuscules(reseau) : "?"));
            ++compte;
        }
        t->Depiler();
        ecrire("fin " + nom + " " + std::to_string(compte));
        return;
    }
    ecrire("erreur no table " + nom);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::cerr << "usage: qz-data-probe <host> <port> <user> <password>\n";
        return 2;
    }
    setenv("QT_NO_GLIB", "1", 1);
    platform::MessageLoop::createApplication({"qz-data-probe"}, platform::ApplicationKind::Headless);

    // The program's modules up to the data client, as the tests start them.
    qztest::initialiserModules<qztest::Couche::Dataclient>();
    TGestionnaireListeClasses::Enregistrer(&nbtest::ClasseControleEssai);
    ArretLectureReseau() = false;
    ParametresClientServeur::Recharger();
    BaseUtilisateurs().Vider();
    ParametresBase().SetEnApplication(false);

    int statut = 0;
    {
        ApplicationSonde app;
        IndiceBaseCourante() = 0;
        auto* base = dynamic_cast<TSupNetBase*>(BaseReseauParIndex(0));
        if (!base) {
            ecrire("echec no model base");
            return 1;
        }
        auto echec = [&statut](const std::string& texte) {
            if (statut == 0)
                ecrire("echec " + texte);
            statut = 1;
            platform::MessageLoop::quit();
        };

        // Commands on stdin, one per line, read as they come once the base
        // is loaded.
        std::string entree;
        QSocketNotifier lecteur(STDIN_FILENO, QSocketNotifier::Read);
        lecteur.setEnabled(false);

        TOlClientDonnees client;
        client.DefinirGenreApplication(GP_ServiceWeb);
        client.DefinirAdresseIpServeur(argv[1]);
        client.DefinirPortTcpServeur(argv[2]);
        client.VersionLocale.Parties = {6, 0, 7, 2};
        const std::string utilisateur = argv[3], motDePasse = argv[4];
        client.SurReceptionHostServeur = [&](TOlClient&, std::int32_t, const TypeEnvoiHostServeur&) {
            client.EnvoyerIdentification(client.IdentConnexion(), utilisateur, "", "", motDePasse);
            return true;
        };
        client.SurReponseLogin = [&](std::int32_t, std::uint32_t, TypeStatutConnection, TypeResultatReponseLogin r) {
            if (r == LoginOk)
                client.DemanderStream(StreamBase);
            else
                echec("login refused");
        };
        client.SurLireStream = [&](TOlClientServeur&, Stream& f, TypeGenreStream genre) {
            f.SetPosition(0);
            if (genre == StreamBase) {
                if (const TErreurPossedee e = base->ChargerFluxServeur(f); e.Echec()) {
                    echec("the base stream was refused: " + nbtest::Arbre(e.Erreur()));
                    return;
                }
                base->BaseLue = true;
                DefinirBaseChargee(true);
                client.DemanderStream(StreamInfosUtilisateur);
            } else {
                static_cast<void>(base->LireInfosUtilisateurDansStream(f));
                ecrire("pret");
                lecteur.setEnabled(true);
            }
        };
        client.TraiterOrdreModif = [](TOlClient&, const std::uint8_t* p, std::uint32_t n) {
            const TResultatOrdreModif r = AppliquerOrdreModif(p, n);
            ecrire(r.Refuse() ? "refus " + r.Texte() : std::string("ordre"));
        };
        // The user base applies the user-data orders by itself.
        client.TraiterOrdreModifUtilisateur = [](TOlClient&, const std::uint8_t*, std::uint32_t) { ecrire("ordre"); };
        client.SurDesactivationTcp = [&](TOlClientServeur&) { echec("disconnected"); };
        client.SurDeconnexionServeur = [&](TOlClientServeur&, std::int32_t) { echec("disconnected"); };
        DefinirClientRequetes([&client](uint32_t requete, uint32_t valeur, uint32_t taille, const void* parametre,
                                        bool attente, void* reponse, uint32_t tailleReponse) {
            return client.RequeteSynchrone(requete, valeur, taille, parametre, attente, reponse, tailleReponse);
        });
        DefinirHorsModeExclusif([&client] { return client.HorsModeExclusif(); });

        QObject::connect(&lecteur, &QSocketNotifier::activated, [&] {
            char tampon[4096];
            const ssize_t n = ::read(STDIN_FILENO, tampon, sizeof tampon);
            if (n <= 0) {
                lecteur.setEnabled(false);
                platform::MessageLoop::quit();
                return;
            }
            entree.append(tampon, static_cast<std::size_t>(n));
            for (auto fin = entree.find('\n'); fin != std::string::npos; fin = entree.find('\n')) {
                std::string ligne = entree.substr(0, fin);
                entree.erase(0, fin + 1);
                if (!ligne.empty() && ligne.back() == '\r')
                    ligne.pop_back();
                if (ligne == "quit") {
                    lecteur.setEnabled(false);
                    platform::MessageLoop::quit();
                    return;
                }
                if (ligne.rfind("list ", 0) == 0)
                    lister(*base, ligne.substr(5));
                else if (ligne == "rights")
                    droits(utilisateur, static_cast<std::uint32_t>(client.ValeurServeur()));
                else if (!ligne.empty())
                    ecrire("erreur unknown command " + ligne);
            }
        });

        client.Activer();
        platform::MessageLoop::run();

        DefinirHorsModeExclusif({});
        DefinirClientRequetes({});
        DefinirBaseChargee(false);
        client.SurDesactivationTcp = nullptr;
        client.SurDeconnexionServeur = nullptr;
    }
    BaseUtilisateurs().Vider();
    qztest::finaliserModules<qztest::Couche::Dataclient>();
    platform::MessageLoop::destroyApplication();
    return statut;
}
