/*
 * Decides whether a record number is an acceptable key for a kind of element, and builds for each
 * kind the entity that turns a bad key into that service's refusal. The checks of resources go
 * through one test, which seeks the record and compares its kind, while students need only a
 * record in their own table. Each entity ties a table handle to its check and its three message
 * keys. The seeks move the shared current record, so a caller that needs its position kept must
 * save it first. The last functions fill the resource work record for a search and create a
 * resource.
 */
#include "webservice/ClesElementsSvcW.h"

#include "model/tables/SupEleve.h"
#include "model/tables/SupRessource.h"
#include "webservice/CadreOperations.h"

#include <algorithm>
#include <string>

namespace {

// The resource table's index on the kind alone.
constexpr int32_t IndexGenreRessource = 11;

bool RessourceDuGenre(uint32_t cle, uint8_t genre)
{
    TTableModele& t = TableRessource();
    // Key 0 and the placeholder of the kind are refused before any seek, so these refusals leave
    // the current record where it was.
    if (!t.Existe() || cle == 0 || cle == RessourceVideDuGenre(genre))
        return false;
    // The seek must come first, because the kind is read from the record it makes current. A live
    // record of another kind gives false but has already become the current one.
    return XiAllerA(t.Handle(), cle) && RessourceCourant().Genre == genre;
}

// The three invalid-key templates of a service: Un(e){entite}Invalide,
// Deux{entites}Invalides, Trois{entites}Invalides.
EntiteSvcW::InitialiseurComposite Invalides(const std::string& service, const std::string& un,
                                            const std::string& entites)
{
    // For example "Salles", "UneSalle", "Salles" gives SupSvcWSallesUneSalleInvalide,
    // SupSvcWSallesDeuxSallesInvalides and SupSvcWSallesTroisSallesInvalides.
    const std::string debut = "SupSvcW" + service;
    // The keys are captured by value, since the function returned outlives the arguments; the
    // templates are built into the composite at each call, not here.
    return [u = debut + un + "Invalide", d = debut + "Deux" + entites + "Invalides",
            t = debut + "Trois" + entites + "Invalides"](TypeChaineComposee& c) {
        InitialiserChaineComposeeCles(u, d, t, c);
    };
}

} // namespace

// Returns a function, not a list: the table is read each time it is called, so records added or
// removed in between are taken into account.
EntiteSvcW::Candidats RessourcesDesGenresSvcW(std::vector<uint8_t> genres)
{
    return [genres = std::move(genres)] {
        std::vector<uint32_t> numeros;
        TTableModele& t = TableRessource();
        if (!t.Existe())
            return numeros;
        for (const uint8_t genre : genres) {
            TypeRessource cle{};
            cle.Genre = genre;
            const std::vector<uint32_t> duGenre =
                NumerosParIndexSvcW(t.Handle(), IndexGenreRessource, &cle, [genre](const void* r) {
                    return static_cast<const TypeRessource*>(r)->Genre == genre;
                });
            numeros.insert(numeros.end(), duGenre.begin(), duGenre.end());
        }
        // unique drops only neighbouring duplicates, hence the sort before it. A kind listed twice
        // gives its numbers once, and 7, 12 from one kind followed by 9 from another come out as
        // 7, 9, 12.
        std::sort(numeros.begin(), numeros.end());
        numeros.erase(std::unique(numeros.begin(), numeros.end()), numeros.end());
        return numeros;
    };
}

bool CleEnseignantValideSvcW(uint32_t cle) { return RessourceDuGenre(cle, GenreProfesseur); }
bool CleDiplomeValideSvcW(uint32_t cle) { return RessourceDuGenre(cle, GenreDiplome); }
bool CleSalleValideSvcW(uint32_t cle) { return RessourceDuGenre(cle, GenreSalle); }
bool CleEtudiantValideSvcW(uint32_t cle)
{
    TTableModele& t = TableEleve();
    return t.Existe() && XiAllerA(t.Handle(), cle);
}

const EntiteSvcW& EnseignantsSvcW()
{
    // Built once, on the first call, and handed the address of the handle instead of the handle's
    // value at that moment.
    static const EntiteSvcW e(TableRessource().AdresseHandle(), &CleEnseignantValideSvcW,
                              Invalides("Enseignants", "UnEnseignant", "Enseignants"));
    return e;
}

const EntiteSvcW& DiplomesSvcW()
{
    static const EntiteSvcW e(TableRessource().AdresseHandle(), &CleDiplomeValideSvcW,
                              Invalides("Diplomes", "UnDiplome", "Diplomes"));
    return e;
}

const EntiteSvcW& SallesSvcW()
{
    static const EntiteSvcW e(TableRessource().AdresseHandle(), &CleSalleValideSvcW,
                              Invalides("Salles", "UneSalle", "Salles"));
    return e;
}

const EntiteSvcW& EtudiantsSvcW()
{
    static const EntiteSvcW e(TableEleve().AdresseHandle(), &CleEtudiantValideSvcW,
                              Invalides("Etudiants", "UnEtudiant", "Etudiants"));
    return e;
}

bool CleRegroupementValideSvcW(uint32_t cle) { return RessourceDuGenre(cle, GenreRegroupement); }

const EntiteSvcW& RegroupementsSvcW()
{
    static const EntiteSvcW e(TableRessource().AdresseHandle(), &CleRegroupementValideSvcW,
                              Invalides("Regroupements", "UnRegroupement", "Regroupements"));
    return e;
}

void VerifierCleRegroupement(uint32_t cle) { RegroupementsSvcW().VerifierCle(cle); }

bool CleTDOptionValideSvcW(uint32_t cle)
{
    // For an option the first test seeks the record and rejects its kind, then the second seeks it
    // again and accepts it.
    return RessourceDuGenre(cle, GenreTD) || RessourceDuGenre(cle, GenreOption);
}

const EntiteSvcW& TDOptionsSvcW()
{
    static const EntiteSvcW e(TableRessource().AdresseHandle(), &CleTDOptionValideSvcW,
                              Invalides("TDOptions", "UnTDOption", "TDOptions"));
    return e;
}

void VerifierCleTDOption(uint32_t cle) { TDOptionsSvcW().VerifierCle(cle); }

void PoserCleNomRessourceSvcW(uint8_t genre, int32_t partition, const std::string& nom, const std::string& prenom,
                              const std::string& code)
{
    if (!TableRessource().Existe())
        return;
    TypeRessource& travail = RessourceCourant();
    travail.Genre = genre;
    travail.NumeroPartition = partition;
    travail.Nom.Affecter(nom);
    travail.Prenom.Affecter(prenom);
    travail.Code.Affecter(code);
}

uint32_t CreerRessourceNomCodeSvcW(uint8_t genre, const std::string& nom, const std::string& code,
                                   std::string_view cleRefus)
{
    // The refusal throws, so the number below is read only after a creation that succeeded, from
    // the record it left current.
    if (!CreerRessource(genre, code, nom, "", 0, 1, 0))
        LeverRefusModeleSvcW(cleRefus, {nom, code});
    return TableRessource().NumeroCourant();
}
