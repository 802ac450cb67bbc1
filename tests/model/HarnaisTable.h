// Test harness shared by the table units: a fake data client that records
// every request, and table-driven checks that any table unit runs the same
// way (network layouts by version, conversion round trip, exact request
// bytes and codes, local path in exclusive mode, default creations twice).
#pragma once

#include "model/frame/ServicesModele.h"
#include "model/frame/TableModele.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct TRequeteCapturee {
    uint32_t Code = 0;
    int32_t Parametre = 0;
    std::vector<uint8_t> Donnees;
    uint32_t TailleReponse = 0;
    bool AvecReponse = false;
    uint32_t TraitementCourant = 0; // top of the operation stack while sent
    bool FenetreAttente = false;    // sent under the waiting window
};

struct TReponseProgrammee {
    TReponseProgrammee(bool resultat = true, std::vector<uint8_t> donnees = {}, std::function<void()> avant = {})
        : Resultat(resultat), Donnees(std::move(donnees)), AvantReponse(std::move(avant))
    {
    }
    bool Resultat = true;
    std::vector<uint8_t> Donnees;
    std::function<void()> AvantReponse; // e.g. the modification order that comes back
};

// Installed for its life; exclusive mode when `exclusif`.
class TServicesFactices : public IServicesModele {
public:
    explicit TServicesFactices(bool exclusif = false);
    ~TServicesFactices() override;

    bool HorsModeExclusif() override { return !Exclusif; }
    bool EnvoyerRequeteAuServeur(uint32_t code, int32_t parametre, std::span<const uint8_t> donnees,
                                 std::vector<uint8_t>* reponse, uint32_t tailleReponse, bool) override;
    void EmpilerTraitement(uint32_t code) override;
    void DepilerTraitement() override;
    uint32_t TraitementCourant() override { return Pile.empty() ? 0 : Pile.back(); }
    void MarquerArticleModifie(uint8_t genre, int32_t numeroTable) override
    {
        Marques.push_back({genre, numeroTable});
    }
    void SignalerModificationSession() override { ++Session; }
    void CompterModificationLocale() override { ++ModificationsLocales; }

    bool Exclusif;
    std::vector<TRequeteCapturee> Requetes;
    std::deque<TReponseProgrammee> Reponses; // when empty: result true, no data
    std::vector<uint32_t> Pile;
    std::vector<uint32_t> CodesEmpiles;       // every push, in order
    std::vector<std::pair<uint8_t, int32_t>> Marques;
    int Session = 0;
    int ModificationsLocales = 0; // changes made here in exclusive mode, as counted

private:
    IServicesModele* precedent_;
};

std::vector<uint8_t> Octets(std::initializer_list<int> valeurs);
// A short-string image of capacity n (n + 1 bytes).
std::vector<uint8_t> ChaineCourte(const std::string& texte, int capacite);
std::vector<uint8_t> Entier32(int32_t v);
std::vector<uint8_t> Reel64(double v);
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b);

TypeVersion Version(uint32_t majeure, uint32_t mineure, uint32_t release, uint32_t build = 0);

// One golden network record of a layout: a base of `version` reads
// `reseau` (one record), `verifier` checks the local record obtained.
struct TCasDisposition {
    TypeVersion Version;
    int32_t TailleAttendue;
    std::vector<uint8_t> Reseau;
    std::function<void(const void* local)> Verifier;
};

// For each case: declares the table for the version, loads an image of the
// header and the one record, checks the size, the identifier (one record
// size), the local record; for the current layout also writes the table
// back and expects the same image. The table is left declared for the
// current version and empty.
void VerifierDispositions(TTableModele& table, const std::vector<TCasDisposition>& cas);

// The last request captured must be exactly this one.
void VerifierRequete(const TServicesFactices& s, uint32_t code, int32_t parametre,
                     const std::vector<uint8_t>& donnees);

// The creation and default records of a table unit, checked the same way
// for every unit:
//  - client mode: `Creer` sends exactly `Requete` under `CodeCreation`
//    (parameter 0, a 4-byte answer); the server's order (`Recevoir`, with
//    the identifier `Identifiant`) arrives before the answer, whose
//    identifier is then current; the code is popped;
//  - exclusive mode: `Creer` inserts locally (identifier 0, one creation
//    mark, nothing sent) and a second identical creation changes nothing
//    when `Unique`;
//  - `Defauts` run twice: in client mode one request without data under
//    `CodeDefauts` each time; in exclusive mode the second run adds nothing
//    (a unit whose defaults send other requests leaves `Defauts` empty and
//    shows them in a test of its own).
// The table is emptied (recreated) between the steps.
struct TCasUnite {
    std::function<bool()> Creer;
    uint32_t CodeCreation = 0;
    std::vector<uint8_t> Requete;
    int32_t Identifiant = 0;
    std::function<void(int32_t identifiant)> Recevoir;
    bool Unique = true;
    std::function<void()> Defauts;
    uint32_t CodeDefauts = 0;
};
void VerifierUnite(TTableModele& table, const TCasUnite& cas);
