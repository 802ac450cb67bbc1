/*
 * Defines how subjects are stored, indexed and exchanged with the server, and creates, finds,
 * changes and deletes them. Definir gives the layout and the hooks to the generic table unit. The
 * functions share the table's current record and its work record, so a subject is selected before
 * it is changed or deleted, and a search writes its key into that same work record. A local
 * creation takes its number from the base's last subject number, which VersLocal raises as records
 * come in. A local deletion takes the subject's courses, relations, contributions and family links
 * with it.
 */
#include "model/tables/SupMatiere.h"

#include "model/tables/SupFamille.h"
#include "model/tables/SupRelationFamille.h"

#include "localisation/Traduction.h"
#include "messaging/BaseUtilisateurs.h"
#include "model/frame/ServicesModele.h"
#include "model/tables/SupApportMatiere.h"
#include "model/tables/SupCours.h"
#include "model/settings/SupDroits.h"
#include "model/EtatBase.h"
#include "model/tables/SupRelationMatieres.h"
#include "model/tables/AppelsVersPreferences.h"
#include "model/frame/ChangementModele.h"
#include "runtime/Comparai.h"
#include "runtime/SysUtils.h"

#include <cstddef>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {
namespace matiere {

constexpr int32_t Code = offsetof(TypeMatiere, Code);
constexpr int32_t Libelle = offsetof(TypeMatiere, Libelle);
constexpr int32_t NomComplet = offsetof(TypeMatiere, NomComplet);
constexpr int32_t Externe = offsetof(TypeMatiere, IdentifiantExterne);
constexpr int32_t Ordre = offsetof(TypeMatiere, Ordre);
constexpr int32_t Marque = offsetof(TypeMatiere, Marque);
constexpr int32_t Extraite = offsetof(TypeMatiere, Extraite);
constexpr int32_t Proprietaire = offsetof(TypeMatiere, Proprietaire);

// Positions in the d.Index list of Definir, counted from 1. Moving an entry of that list without
// changing these numbers would make the searches use another key.
constexpr int32_t IndexLibelleCode = 1;
constexpr int32_t IndexNumero = 7;
constexpr int32_t IndexExterne = 9;

// Each text takes its capacity plus a length byte: the code fills 0 to 16, so the external
// identifier starts at 17 and 17 + 81 = 98 starts the label. The zero fields fill the gaps, such
// as byte 195 before the colour at 196. Identifiant, Ordre, Extraite and Marque have no place
// here.
const std::vector<TChampReseau> Champs = {
    ChampTexte(0, 16, Code),
    ChampTexte(17, 80, Externe),
    ChampTexte(98, 30, Libelle),
    ChampTexte(129, 65, NomComplet),
    ChampZero(195, 1),
    ChampEntier(196, 4, offsetof(TypeMatiere, Couleur)),
    ChampEntier(200, 4, offsetof(TypeMatiere, Coefficient)),
    ChampEntier(204, 4, offsetof(TypeMatiere, MHJ)),
    ChampEntier(208, 4, offsetof(TypeMatiere, MHH)),
    ChampZero(212, 4),
    ChampOctet(216, offsetof(TypeMatiere, DrapeauA)),
    ChampOctet(217, offsetof(TypeMatiere, DrapeauB)),
    ChampTexte(218, 3, Proprietaire),
    ChampZero(222, 2),
    ChampCardinal(224, 4, offsetof(TypeMatiere, Numero)),
};

// Returns a reference, as VersLocal and CreerLocalement raise the stored number through it.
uint32_t& DernierNumeroMatiere()
{
    return DerniersIdentifiants[static_cast<std::size_t>(SlotMatiere)];
}

// A subject read or created by the server is marked and not extracted; the
// base's last subject number follows the numbers read.
bool VersLocal(const void* source, void* destination, int32_t identifiant, uint8_t genre)
{
    if (!ChampsVersLocal(Champs, static_cast<const uint8_t*>(source), TailleReseauMatiere, destination,
                         sizeof(TypeMatiere)))
        return false;
    auto* m = static_cast<TypeMatiere*>(destination);
    m->Identifiant = identifiant;
    // The network fields carry neither mark, so a genre 0 record gets both here.
    if (genre == 0) {
        m->Extraite = 0;
        m->Marque = 1;
    }
    // Keeps the highest number whatever the order of arrival: after 7 and then 3, the last number
    // stays 7.
    if (m->Numero > DernierNumeroMatiere())
        DernierNumeroMatiere() = m->Numero;
    return true;
}

// The segment counts the length byte too, hence capacity + 1: a string[30] is compared over 31
// bytes.
TSegmentIndex Texte(int32_t decalage, int capacite)
{
    return {decalage, capacite + 1, ComparerChainesCourtes};
}

TDefinitionTable Definir()
{
    const TSegmentIndex libelle = Texte(Libelle, 30), code = Texte(Code, 16);
    const TSegmentIndex marque{Marque, 1, ComparerOctetsInverse}, extraite{Extraite, 1, ComparerOctetsInverse};
    const TSegmentIndex ordre{Ordre, 4, ComparerEntiers32};
    TDefinitionTable d;
    d.Nom = ".MAT";
    d.Slot = SlotMatiere;
    d.TailleLocale = sizeof(TypeMatiere);
    // The flag after the segments tells whether the key is unique. For entry 1 it is the pair that
    // counts: two subjects may share a label if their codes differ. The constants above and
    // IndexIdentifiant depend on the order of this list.
    d.Index = {
        {{libelle, code}, true},
        {{code, libelle}, false},
        {{marque, extraite, ordre, libelle}, false},
        {{{offsetof(TypeMatiere, Identifiant), 4, ComparerEntiers32}}, false},
        {{ordre}, false},
        {{Texte(NomComplet, 65)}, false},
        {{{offsetof(TypeMatiere, Numero), 4, ComparerCardinaux}}, true},
        {{marque, libelle, code}, false},
        {{Texte(Externe, 80)}, false},
        {{Texte(Proprietaire, 3), libelle, code}, false},
    };
    d.IndexIdentifiant = 4;
    d.Dispositions = {{false, {}, TailleReseauMatiere, VersLocal, nullptr, Champs}};
    d.ChampNom = Libelle;
    d.CapaciteNom = 30;
    d.CreationsParDefaut = CreerMatieresParDefaut;
    // The subject's visibility entry goes and comes with the subject.
    d.AvantModification = [](const uint8_t*, void*, uint8_t genre) {
        if (genre == 2)
            SupprimerVisibiliteMatiere();
    };
    d.ApresModification = [](const uint8_t*, void*, uint8_t genre) {
        if (genre == 0)
            CalculerVisibiliteMatiere();
    };
    d.ModificationSignalee = [](uint8_t genre, int32_t) {
        if (genre == 2)
            SupprimerVisibiliteMatiere();
        else if (genre == 0)
            CalculerVisibiliteMatiere();
    };
    return d;
}

// Searches `index` with the key written by `cle` into the work record;
// found: that record is current, else the record current before.
template <class F>
bool Chercher(int32_t index, F&& cle)
{
    TTableModele& t = TableMatiere();
    if (!t.Existe())
        return false;
    // The key overwrites fields of the work record, so the position is noted before `cle` runs.
    // Without the return to it after a miss, the work record would be left holding the search key
    // instead of the caller's subject.
    const uint32_t avant = t.NumeroCourant();
    cle(MatiereCourant());
    XiChercher(t.Handle(), index);
    if (XiStatut() == 1)
        return true;
    t.AllerA(avant);
    return false;
}

std::string TexteOuDefaut(std::string_view cle, const char* defaut)
{
    const std::string t = TexteCle(cle);
    // A lookup that gives back the key itself counts as a missing text, and the default is used.
    return t == cle ? std::string(defaut) : t;
}

// Tells which subjects get no relation to themselves. The code and the label must both be empty
// for the first case; a code without a label is not the empty subject. The special texts are
// compared exactly, in the wording the dictionary gives at that moment.
bool EstLibelleSansRelation(const std::string& code, const std::string& libelle)
{
    return (code.empty() && libelle.empty()) || libelle == TexteReservationDeSalles() ||
           libelle == TexteMatiereAPreciser();
}

// Local creation: inserted with the next subject number, marked, related to
// itself unless special, then the session signalled.
bool CreerLocalement(const std::string& code, const std::string& libelle)
{
    TTableModele& t = TableMatiere();
    // Must come before the fields are filled, since it zeroes the work record.
    InitialiserMatiere();
    TypeMatiere& m = MatiereCourant();
    m.Code.Affecter(code);
    m.Libelle.Affecter(libelle);
    // The number is tried first and counted only after the insertion. With a last number of 12 the
    // subject takes 13; if the insertion fails, for instance on a label and code already present,
    // the last number stays 12 and 13 serves the next creation.
    m.Numero = DernierNumeroMatiere() + 1;
    if (!XiInserer(t.Handle()) || XiStatut() != 1)
        return false;
    ++DernierNumeroMatiere();
    IServicesModele& s = ServicesModele();
    s.MarquerArticleModifie(0, t.NumeroTable());
    if (!EstLibelleSansRelation(code, libelle)) {
        // The record number is kept so that the new subject is current again at the end, whatever
        // the creation of the relation does to the position.
        const uint32_t n = t.NumeroCourant();
        static_cast<void>(CreerRelationMatieres(n, n));
        t.AllerA(n);
    }
    s.SignalerModificationSession();
    return true;
}

// A field change under the right to modify: locally an equal text changes
// nothing, a number is written as it is.
template <class C, class V>
bool ModifierChampMatiere(uint32_t code, C champ, const V& valeur)
{
    if (!DroitModifierMatiere())
        return false;
    // Decided at compile time from the type of the value: a std::string converts to a string_view
    // and gets TEgalite::Ignorer, an int32_t does not and gets TEgalite::Ecrire.
    constexpr bool texte = std::is_convertible_v<V, std::string_view>;
    return ModifierChamp(TableMatiere(), code, champ, valeur, texte ? TEgalite::Ignorer : TEgalite::Ecrire);
}

bool IdentifiantExterneExiste(const std::string& identifiant)
{
    TTableModele& t = TableMatiere();
    // A successful search makes the subject found current. The position is stacked so that
    // ModifierIdentifiantMatiere still has the caller's subject as the current one afterwards.
    t.Empiler();
    const bool trouve = ChercherIdentifiantMatiere(identifiant);
    t.Depiler();
    return trouve;
}

} // namespace matiere
} // namespace

QZ_DEFINIR_UNITE_TABLE(Matiere, TypeMatiere, matiere::Definir)

void InitialiserMatiere()
{
    TableMatiere().Initialiser();
    TypeMatiere& m = MatiereCourant();
    // A subject prepared here starts extracted, unlike one received with genre 0, which VersLocal
    // sets to 0.
    m.Extraite = 1;
    m.Marque = 1;
    m.DrapeauA = 1;
    m.Proprietaire.Affecter(BaseUtilisateurs().CodeUtilisateurConnecte);
    m.Couleur = CouleurMatiereDefaut;
}

bool SelectionnerMatiereParNumero(uint32_t numero)
{
    return matiere::Chercher(matiere::IndexNumero, [&](TypeMatiere& m) { m.Numero = numero; });
}

bool ChercherIdentifiantMatiere(const std::string& identifiant)
{
    using namespace matiere;
    return Chercher(IndexExterne, [&](TypeMatiere& m) { m.IdentifiantExterne.Affecter(identifiant); });
}

uint32_t NumeroMatiereDeIdentifiant(int32_t identifiant)
{
    TTableModele& t = TableMatiere();
    if (!t.Existe())
        return 0;
    t.Empiler();
    // The record number is read before Depiler, which brings back the caller's position.
    const uint32_t n = SelectionnerMatiere(identifiant) ? t.NumeroCourant() : 0;
    t.Depiler();
    return n;
}

void ExtraireMatiereCourante(bool extraite)
{
    TTableModele& t = TableMatiere();
    if (!t.Existe() || t.NumeroCourant() == 0)
        return;
    TypeMatiere& m = MatiereCourant();
    // Any non-zero byte counts as extracted; when the state is already the wanted one, the record
    // is not rewritten.
    if ((m.Extraite != 0) == extraite)
        return;
    m.Extraite = extraite ? 1 : 0;
    // Extraite is a segment of index 3, so the record is written back through the table; setting
    // the byte in the work record alone would not move the subject in that index.
    XiModifier(t.Handle());
}

bool EstMatiereVide()
{
    TTableModele& t = TableMatiere();
    // Without a current subject the answer is false too, so false does not prove that a subject
    // with a text is current.
    if (!t.Existe() || t.NumeroCourant() == 0)
        return false;
    const TypeMatiere& m = MatiereCourant();
    return m.Code.Longueur == 0 && m.Libelle.Longueur == 0;
}

bool ChercherMatiereVide()
{
    // Both segments of index 1 are cleared. If only the label were, the code left in the work
    // record would take part in the search.
    return matiere::Chercher(matiere::IndexLibelleCode, [](TypeMatiere& m) {
        m.Libelle.Affecter("");
        m.Code.Affecter("");
    });
}

uint32_t MatiereVide()
{
    TTableModele& t = TableMatiere();
    if (!t.Existe())
        return 0;
    t.Empiler();
    const uint32_t n = ChercherMatiereVide() ? t.NumeroCourant() : 0;
    t.Depiler();
    return n;
}

std::string TexteMatiereAPreciser()
{
    // The accents are single Latin-1 bytes. A hexadecimal escape goes on as long as hexadecimal
    // digits follow; here an r and a space end the two escapes, but a letter from a to f right
    // after one would be read as part of it.
    return matiere::TexteOuDefaut("SupMatiereMatiereAPreciser", "Mati\xE8re \xE0 preciser");
}

std::string TexteReservationDeSalles()
{
    return matiere::TexteOuDefaut("SupMatiereR\xE9servationSalles", "R\xE9servation de salles");
}

void CreerMatieresParDefaut()
{
    // `force` is true so that the user's rights do not stop the default creation. The result is
    // dropped: when the empty subject already exists, the unique index 1 refuses a second one, and
    // that is no error here.
    TableMatiere().CreerParDefaut(CM_CREER_MATIERES_PAR_DEFAUT, [] { static_cast<void>(CreerMatiere("", "", true)); });
}

bool CreerMatiere(const std::string& texteCode, const std::string& texteLibelle, bool force)
{
    // Both texts are cut once, before use, so that the request and the local creation get the same
    // values.
    const std::string libelle = texteLibelle.substr(0, 30);
    const std::string code = texteCode.substr(0, 16);
    if (!force && !DroitCreerMatiere())
        return false;
    TTableModele& t = TableMatiere();
    if (!t.Existe())
        return false;
    // The code takes 1 + 16 bytes (0 to 16), the label 1 + 30 (17 to 47) and the flag byte 48,
    // which makes 49. The array is zeroed first, so bytes after a short text do not hold stray
    // data.
    uint8_t requete[TailleRequeteCreerMatiere] = {};
    EcrireChaineCourte(code, requete, 16);
    EcrireChaineCourte(libelle, requete + 17, 30);
    requete[48] = force ? 1 : 0;
    return ExecuterChangement(RequeteCreation(t, CM_CREER_MATIERE, requete),
                              [&] { return matiere::CreerLocalement(code, libelle); });
}

bool ModifierCodeMatiere(const std::string& code)
{
    return matiere::ModifierChampMatiere(CM_MODIFIER_IDENT_MATIERE, &TypeMatiere::Code, code);
}

bool ModifierLibelleMatiere(const std::string& libelle)
{
    return matiere::ModifierChampMatiere(CM_MODIFIER_LIBELLE_MATIERE, &TypeMatiere::Libelle, libelle);
}

bool ModifierNomCompletMatiere(const std::string& nomComplet)
{
    return matiere::ModifierChampMatiere(CM_MODIFIER_NOM_COMPLET_MATIERE, &TypeMatiere::NomComplet, nomComplet);
}

bool ModifierIdentifiantMatiere(const std::string& texte)
{
    using namespace matiere;
    if (!DroitModifierMatiere())
        return false;
    TTableModele& t = TableMatiere();
    // Cut before the search, so that the value looked for is the one that would be stored: a text
    // of 85 characters is compared by its first 80.
    const std::string identifiant = texte.substr(0, 80);
    // The search for a duplicate is made in exclusive mode only; otherwise the change goes
    // straight on to ModifierChampMatiere.
    if (t.Existe() && t.NumeroCourant() != 0 && EnModeExclusif() && !identifiant.empty() &&
        IdentifiantExterneExiste(identifiant)) {
        TGardeTraitementModele garde(CM_MODIFIER_IDENTIFIANT_MATIERE);
        return false;
    }
    return ModifierChampMatiere(CM_MODIFIER_IDENTIFIANT_MATIERE, &TypeMatiere::IdentifiantExterne, identifiant);
}

bool ModifierCoefficientMatiere(int32_t coefficient)
{
    return matiere::ModifierChampMatiere(CM_MODIFIER_COEFF_CCCA_MATIERE, &TypeMatiere::Coefficient, coefficient);
}

bool ModifierMHJMatiere(int32_t mhj)
{
    return matiere::ModifierChampMatiere(CM_MODIFIER_MAXHEURESJOUR_MATIERE, &TypeMatiere::MHJ, mhj);
}

bool ModifierMHHMatiere(int32_t mhh)
{
    return matiere::ModifierChampMatiere(CM_MODIFIER_MAXHEURESHEBDO_MATIERE, &TypeMatiere::MHH, mhh);
}

bool ModifierProprietaireMatiere(const std::string& texte)
{
    if (!DroitModifierMatiere())
        return false;
    const std::string proprietaire = texte.substr(0, 3);
    uint8_t requete[4] = {};
    EcrireChaineCourte(proprietaire, requete, 3);
    // The stored text differs from the one received, so this change has its own action instead of
    // going through ModifierChampMatiere, and tests the right itself. For example "abcd" is cut to
    // "abc" and stored as "ABC".
    return TableMatiere().Modifier(CM_MODIFIER_PROPRIETAIRE_MATIERE, requete, [&](void*) {
        MatiereCourant().Proprietaire.Affecter(UpperCase(proprietaire));
        return true;
    });
}

bool DroitSupprimerMatiereCourante()
{
    // The routine returns true at the first course, so the walk stops there and only tells whether
    // the subject has one. The courses are looked at only when the right to delete them is
    // missing.
    return DroitSupprimerMatiere() && (DroitSupprimerCours() || !ParcourirCoursDeMatiere([] { return true; }));
}

bool SupprimerMatiere()
{
    TTableModele& t = TableMatiere();
    if (!t.Existe() || t.NumeroCourant() == 0 || EstMatiereVide() || !DroitSupprimerMatiereCourante())
        return false;
    // The walk over the courses relies on the current subject, while the three other removals take
    // this number, captured by value.
    const uint32_t numero = t.NumeroCourant();
    return t.SupprimerCourant(CM_SUPPRIMER_MATIERE, [numero] {
        ParcourirCoursDeMatiere([] {
            static_cast<void>(SupprimerCoursCourant(TypeDomaineHebdomadaire::Tout(), true, 0, true));
            // False keeps the walk going, so that every course of the subject is visited.
            return false;
        });
        static_cast<void>(SupprimerRelationsMatieresDeMatiere(numero));
        static_cast<void>(SupprimerApportsDeMatiere(numero));
        SupprimerRelationsFamilleDeElement(numero, GenreFamilleMatiere);
    });
}

bool SupprimerMatiereNumero(uint32_t numero)
{
    TTableModele& t = TableMatiere();
    if (!t.Existe() || numero == 0)
        return false;
    t.Empiler();
    // The order matters: SupprimerMatiere acts on the current subject, so it must not run when
    // AllerA fails, or it could delete the subject the caller had selected.
    const bool resultat = t.AllerA(numero) && SupprimerMatiere();
    t.Depiler();
    return resultat;
}

void SupprimerMatieres(TypeEnsembleTrie& ensemble)
{
    TTableModele& t = TableMatiere();
    if (ensemble.Nombre == 0 || !t.Existe())
        return;
    if (ServicesModele().HorsModeExclusif()) {
        // Without the right, as for one subject, nothing is sent and every
        // subject stays in the set.
        if (!DroitSupprimerMatiere())
            return;
        // The subjects whose courses would go with them stay out of the
        // request without the right to delete courses.
        std::vector<uint32_t> gardees;
        if (!DroitSupprimerCours()) {
            t.Empiler();
            // Goes from last to first because a removal shifts the entries after it. In {4, 7, 9},
            // removing 7 at position 2 brings 9 there, which has already been examined; going
            // upwards would skip it.
            for (int32_t i = ensemble.Nombre; i >= 1; --i)
                if (t.AllerA(ensemble[i]) && ParcourirCoursDeMatiere([] { return true; })) {
                    // The number is saved before the removal, after which position i no longer
                    // gives it.
                    gardees.push_back(ensemble[i]);
                    EnsembleSupprimerA(i, ensemble);
                }
            t.Depiler();
        }
        // A refused request leaves the set whole: nothing was deleted.
        if (ensemble.Nombre > 0)
            static_cast<void>(t.SupprimerEnsemble(CM_SUPPRIMER_TABLEAU_MATIERES, ensemble));
        // The subjects held back join whatever the request left in the set, so the caller finds
        // there all those not deleted.
        for (uint32_t numero : gardees)
            EnsembleAjouter(numero, ensemble);
        return;
    }
    TGardeTraitementModele garde(CM_SUPPRIMER_TABLEAU_MATIERES);
    t.Empiler();
    TypeEnsembleTrie copie{};
    // The set is both the list to delete and the result, so the loop reads a copy while the
    // emptied set collects the failures. With {4, 7, 9} and 7 refused, the set ends as {7}.
    EnsembleCopier(ensemble, copie);
    EnsembleVider(ensemble);
    EnsembleInitialiser(ensemble);
    {
        // The inner block ends the progression before the copy is emptied and the position
        // restored. Positions in a set go from 1 to Nombre inclusive.
        TProgressionEnsemble progression(copie.Nombre);
        for (int32_t i = 1; i <= copie.Nombre; ++i) {
            if (!SupprimerMatiereNumero(copie[i]))
                EnsembleAjouter(copie[i], ensemble);
            progression.Avancer();
        }
    }
    EnsembleVider(copie);
    t.Depiler();
}

bool ParcourirCoursDeMatiere(const std::function<bool()>& routine)
{
    TTableModele& matieres = TableMatiere();
    TTableModele& cours = TableCours();
    // False covers a missing table and no current subject as well as a walk that ran to its end,
    // so callers can read it only as "not stopped".
    if (!matieres.Existe() || matieres.NumeroCourant() == 0 || !cours.Existe())
        return false;
    TypeCours cle{};
    // Courses refer to their subject by record number in the table, not by its Numero field.
    cle.Matiere = matieres.NumeroCourant();
    return cours.Parcourir(2, 1, &cle, routine);
}
