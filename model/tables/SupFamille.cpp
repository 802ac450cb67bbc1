/*
 * Holds the families of the base: how their records read across versions, and the searches, walks
 * and changes on them. Lire lays out the stored fields, then corrects kind and label by the rule
 * of the version. FamilleCourant is both the current record and the search key, so a search
 * overwrites it. Creations and changes pair a network request with a routine that applies the same
 * change locally. Deletion clears the dependent records too, and the set deletion repeats it
 * number by number.
 */
#include "model/tables/SupFamille.h"

#include "model/frame/ServicesModele.h"
#include "model/settings/SupParametre.h"
#include "model/tables/SupRelationFamille.h"
#include "model/tables/SupSousFamille.h"
#include "model/frame/ChangementModele.h"
#include "runtime/Comparai.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace {
namespace famille {

constexpr int32_t Genre = offsetof(TypeFamille, Genre);
constexpr int32_t Libelle = offsetof(TypeFamille, Libelle);

const std::vector<TChampReseau> Champs = {ChampOctet(0, Genre),
                                          ChampTexte(1, 13, Libelle)};

// The CFA management as it stood when the table was declared: it chooses the
// renaming of the old apprenticeship family for the whole reading.
bool cfaDeclaree = false;

void AuDeclarer()
{
    cfaDeclaree = GestionCFA();
}

// Folds only A to Z, so accented letters must match byte for byte, and `minuscules` must already
// be in lower case. "FAF" matches "faf"; "FAFA" fails on its size.
bool EnMinusculesEgal(std::string_view texte, std::string_view minuscules)
{
    if (texte.size() != minuscules.size())
        return false;
    for (std::size_t i = 0; i < texte.size(); ++i) {
        char c = texte[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != minuscules[i])
            return false;
    }
    return true;
}

// The rows, then the kind by `regle` from the stored byte; the label
// `ancien` (in lower case) becomes "CFA" when given.
template <class Regle>
bool Lire(const void* source, void* destination, int32_t identifiant, Regle regle, const char* ancien = nullptr)
{
    auto* f = static_cast<TypeFamille*>(destination);
    // Read before the conversion writes over Genre: Avant203 gives this value back for bytes it
    // has no kind for.
    const uint8_t avant = f->Genre;
    if (!ChampsVersLocal(Champs, static_cast<const uint8_t*>(source), TailleReseauFamille, destination,
                         sizeof *f))
        return false;
    f->Genre = regle(static_cast<const uint8_t*>(source)[0], avant);
    if (ancien && EnMinusculesEgal(f->Libelle.Texte(), ancien))
        f->Libelle.Affecter(LibelleFamilleCFA);
    f->Identifiant = identifiant;
    return true;
}

// Unlike rules A and B, this one does not mask the high bit: 2 gives diploma, but 0x82 falls to
// the default and keeps the former kind.
uint8_t Avant203(uint8_t stocke, uint8_t avant)
{
    switch (stocke) {
    case 0:
        return GenreFamilleProfesseur;
    case 2:
        return GenreFamilleDiplome;
    case 5:
        return GenreFamilleSalle;
    default:
        return avant;
    }
}

uint8_t RegleA(uint8_t stocke, uint8_t)
{
    return GenreFamilleRegleA(stocke);
}

uint8_t RegleB(uint8_t stocke, uint8_t)
{
    return GenreFamilleRegleB(stocke);
}

bool VersLocalAvant203(const void* s, void* d, int32_t id, uint8_t)
{
    return Lire(s, d, id, Avant203);
}

bool VersLocalAvant2086(const void* s, void* d, int32_t id, uint8_t)
{
    return Lire(s, d, id, RegleA, cfaDeclaree ? "faf" : nullptr);
}

bool VersLocalAvant20103(const void* s, void* d, int32_t id, uint8_t)
{
    return Lire(s, d, id, RegleA, cfaDeclaree ? "cfa" : nullptr);
}

bool VersLocalAvant403(const void* s, void* d, int32_t id, uint8_t)
{
    return Lire(s, d, id, RegleA);
}

bool VersLocalAvant4099(const void* s, void* d, int32_t id, uint8_t)
{
    return Lire(s, d, id, RegleB);
}

TDefinitionTable Definir()
{
    TDefinitionTable d;
    d.Nom = ".FMR";
    d.Slot = SlotFamille;
    d.TailleLocale = sizeof(TypeFamille);
    // Indexes are numbered from 1 in this order. The kind leads the first key, which keeps the
    // families of one kind side by side for the walk and the rank.
    d.Index = {
        {{{Genre, 1, ComparerOctets},
          {Libelle, sizeof(TypeChaineCourte<13>), ComparerChainesCourtes}},
         true},
        {{{offsetof(TypeFamille, Identifiant), 4, ComparerEntiers32}}, false},
    };
    d.IndexIdentifiant = 2;
    // The 15 bytes never change, only the meaning of the kind byte and the old labels, so the rows
    // differ by bound and reader. The bounds ascend: a 2.0.50 base falls under the 2.0.86 row.
    d.Dispositions = {
        {true, {2, 0, 3}, TailleReseauFamille, VersLocalAvant203, nullptr, Champs},
        {true, {2, 0, 86}, TailleReseauFamille, VersLocalAvant2086, nullptr, Champs},
        {true, {2, 0, 103}, TailleReseauFamille, VersLocalAvant20103, nullptr, Champs},
        {true, {4, 0, 3}, TailleReseauFamille, VersLocalAvant403, nullptr, Champs},
        {true, {4, 0, 99}, TailleReseauFamille, VersLocalAvant4099, nullptr, Champs},
        {false, {}, TailleReseauFamille, nullptr, nullptr, Champs},
    };
    d.PileUnite = true;
    d.ChampNom = Libelle;
    d.CapaciteNom = 13;
    d.AuDeclarer = AuDeclarer;
    d.CreationsParDefaut = CreerFamillesParDefaut;
    return d;
}

std::vector<uint8_t> ImageReseau(uint8_t genre, std::string_view libelle)
{
    std::vector<uint8_t> r(TailleReseauFamille, 0);
    r[0] = genre;
    EcrireChaineCourte(libelle, r.data() + 1, 13);
    return r;
}

// Reads into a throwaway buffer, so the work record is not written. Number 0 and a missing table
// are ruled out before the handle is used.
bool Vivant(TTableModele& t, uint32_t numero)
{
    std::vector<uint8_t> tampon(static_cast<std::size_t>(t.Definition().TailleLocale));
    return numero != 0 && t.Existe() && XiLire(t.Handle(), numero, tampon.data());
}

} // namespace famille
} // namespace

QZ_DEFINIR_UNITE_TABLE(Famille, TypeFamille, famille::Definir)
QZ_DEFINIR_NOMS_UNITE_TABLE(Famille)

uint8_t GenreFamilleRegleB(uint8_t stocke)
{
    static constexpr uint8_t Genres[] = {GenreFamilleMatiere, GenreFamilleProfesseur, GenreFamilleDiplome,
                                         GenreFamilleEleve,   GenreFamilleProfesseur, GenreFamilleSalle,
                                         GenreFamilleProfesseur};
    // The high bit is dropped first: 0x85 reads as 5, a room. Values 7 to 127 have no entry and
    // read as subject.
    const uint8_t v = stocke & 0x7F;
    return v < std::size(Genres) ? Genres[v] : GenreFamilleMatiere;
}

uint8_t GenreFamilleRegleA(uint8_t stocke)
{
    // Only 3 and 4 part from rule B: 0x83 is a diploma here, a student there. Rule B masks the
    // byte again itself.
    switch (stocke & 0x7F) {
    case 3:
        return GenreFamilleDiplome;
    case 4:
        return GenreFamilleSalle;
    default:
        return GenreFamilleRegleB(stocke);
    }
}

bool GestionCFA()
{
    return ParametresBase().ActivationCFA != 0;
}

bool ChercherFamilleParLibelle(const std::string& libelle, uint8_t genre)
{
    TTableModele& t = TableFamille();
    if (!t.Existe())
        return false;
    // The work record becomes the key, so its former content is lost even when nothing is found. A
    // text over 13 characters finds the family stored under its cut form.
    TypeFamille& f = FamilleCourant();
    f.Genre = genre;
    f.Libelle.Affecter(libelle.substr(0, 13));
    XiChercher(t.Handle(), 1);
    return XiStatut() == 1;
}

void ChercherPremiereFamilleDuGenre(uint8_t genre)
{
    TTableModele& t = TableFamille();
    if (!t.Existe())
        return;
    TypeFamille& f = FamilleCourant();
    f.Genre = genre;
    f.Libelle.Affecter("");
    XiChercher(t.Handle(), 1);
}

bool EstFamilleCFA()
{
    TTableModele& t = TableFamille();
    // The work record may hold a mere search key, so the current number is tested before the label
    // is read. Case counts here, unlike in index 1: "cfa" is not protected.
    return GestionCFA() && t.Existe() && t.NumeroCourant() != 0 &&
           FamilleCourant().Libelle.Texte() == LibelleFamilleCFA;
}

int32_t NombreFamillesDuGenre(uint8_t genre)
{
    int32_t n = 0;
    ParcourirFamillesDuGenre(genre, [&] {
        ++n;
        return false;
    });
    return n;
}

int32_t RangFamilleDansGenre()
{
    TTableModele& t = TableFamille();
    const uint32_t numero = t.Existe() ? t.NumeroCourant() : 0;
    if (numero == 0)
        return 1;
    // The rank is the distance in index 1 from where the search on the kind lands to the family
    // itself: positions 10 and 12 give 12 - 10 + 1 = 3.
    const auto p1 = static_cast<int32_t>(XiPositionDeNumero(t.Handle(), numero, 1));
    TypeFamille cle{};
    XiLire(t.Handle(), numero, &cle);
    cle.Libelle.Affecter("");
    std::memcpy(t.Travail(), &cle, sizeof cle);
    const auto p0 = static_cast<int32_t>(XiChercher(t.Handle(), 1));
    // The search moved the position and its key replaced the work record; this brings the family
    // back.
    t.AllerA(numero);
    return p1 - p0 + 1;
}

bool ParcourirFamilles(const std::function<bool()>& routine)
{
    return TableFamille().Parcourir(0, 0, nullptr, routine);
}

bool ParcourirFamillesDuGenre(uint8_t genre, const std::function<bool()>& routine)
{
    TypeFamille cle{};
    cle.Genre = genre;
    return TableFamille().Parcourir(1, 1, &cle, routine);
}

bool CreerFamille(uint8_t genre, const std::string& texte)
{
    const std::string libelle = texte.substr(0, 13);
    return TableFamille().Creer(CM_CREER_FAMILLE, famille::ImageReseau(genre, libelle), [&](void*) {
        TypeFamille& f = FamilleCourant();
        f.Genre = genre;
        f.Libelle.Affecter(libelle);
    });
}

bool ModifierFamille(const TypeFamille& famille)
{
    // `famille` may be the work record itself, which the change writes to; the copy keeps the
    // request and the routine on the same values.
    const TypeFamille copie = famille;
    return TableFamille().Modifier(CM_MODIFIER_FAMILLE, famille::ImageReseau(copie.Genre, copie.Libelle.Texte()),
                                   [&](void* travail) {
                                       auto* f = static_cast<TypeFamille*>(travail);
                                       const int32_t identifiant = f->Identifiant;
                                       *f = copie;
                                       f->Identifiant = identifiant;
                                       return true;
                                   });
}

bool ModifierNomFamille(const std::string& texte)
{
    const std::string libelle = texte.substr(0, 13);
    uint8_t requete[14];
    EcrireChaineCourte(libelle, requete, 13);
    return TableFamille().Modifier(CM_MODIFIER_NOM_FAMILLE, requete, [&](void* travail) {
        static_cast<TypeFamille*>(travail)->Libelle.Affecter(libelle);
        return true;
    });
}

void SupprimerFamilleCourante()
{
    if (EstFamilleCFA())
        return;
    static_cast<void>(TableFamille().SupprimerCourant(CM_SUPPRIMER_FAMILLE, [] {
        // Both walks start from the current family, so they need it still current. Returning false
        // carries them on to the next record, whatever the single deletion gave.
        ParcourirRelationsFamilleDeFamilleCourante([] {
            static_cast<void>(SupprimerRelationFamilleCourante());
            return false;
        });
        ParcourirSousFamillesDeFamille([] {
            static_cast<void>(SupprimerSousFamille());
            return false;
        });
    }));
}

bool SupprimerFamilleDeNumero(uint32_t numero)
{
    return TableFamille().TraiterNumero(numero, SupprimerFamilleCourante);
}

void SupprimerTableauParNumero(TTableModele& t, uint32_t code, TypeEnsembleTrie& ensemble,
                               const std::function<void(uint32_t)>& supprimer)
{
    if (ensemble.Nombre == 0 || !t.Existe())
        return;
    // A number given twice is deleted once: sorted, duplicates out.
    EnsembleTrier(ensemble);
    // Goes from the end because a removal shifts only the entries after it: 3, 3, 5, 5, 5 loses
    // its fifth, fourth and second entries, leaving 3, 5.
    for (int32_t i = ensemble.Nombre; i > 1; --i)
        if (ensemble[i] == ensemble[i - 1])
            EnsembleSupprimerA(i, ensemble);
    TGardeTraitementModele garde(code);
    // One push covers the whole loop, and nothing returns before the matching Depiler, so a failed
    // change also gets the position back.
    t.Empiler();
    // The answer gives back the records not deleted.
    TChangementModele c = RequeteEnsemble(t, code, {}, ensemble);
    c.Empiler = false;
    c.FenetreAttente = true;
    static_cast<void>(ExecuterChangement(c, [&] {
        // The set is both the input and the result, so it is copied before being emptied. Emptying
        // it only inside the routine keeps it whole if the request fails first.
        TypeEnsembleTrie copie{};
        EnsembleCopier(ensemble, copie);
        EnsembleReinitialiser(ensemble);
        TProgressionEnsemble progression(copie.Nombre);
        for (int32_t i = 1; i <= copie.Nombre; ++i) {
            const uint32_t numero = copie[i];
            const bool vivant = famille::Vivant(t, numero);
            if (vivant)
                supprimer(numero);
            // Take 4 an ordinary live family, 7 the apprenticeship family and 9 no live record: 4
            // is gone and left out, 7 is still alive, 9 never was, so the set ends as 7, 9.
            if (!vivant || famille::Vivant(t, numero))
                EnsembleAjouter(numero, ensemble);
            progression.Avancer();
        }
        EnsembleVider(copie);
        return true;
    }));
    t.Depiler();
}

void SupprimerTableauFamilles(TypeEnsembleTrie& ensemble)
{
    SupprimerTableauParNumero(TableFamille(), CM_SUPPRIMER_TABLEAU_FAMILLES, ensemble,
                              [](uint32_t numero) { static_cast<void>(SupprimerFamilleDeNumero(numero)); });
}

void CreerFamillesParDefaut()
{
    TableFamille().CreerParDefaut(CM_CREER_FAMILLES_PAR_DEFAUT, [] {
        if (ChercherFamilleParLibelle("CCCA", GenreFamilleMatiere)) {
            TypeFamille f = FamilleCourant();
            f.Libelle.Affecter(LibelleFamilleCFA);
            static_cast<void>(ModifierFamille(f));
        } else if (GestionCFA()) {
            // If the subject family "CFA" already exists the creation is refused and the result
            // dropped, so a second run adds nothing.
            static_cast<void>(CreerFamille(GenreFamilleMatiere, LibelleFamilleCFA));
        }
    });
}
