/*
 * Holds the student table: reading its network layouts, searching, counting, creating, deleting
 * and changing students. The work record EleveCourant is shared state: searches write their key
 * into it, a creation fills it, and deletions and setters act on the student it holds. Changes
 * check the user's right, then go through a request and a local action, the latter serving
 * exclusive mode. The highest student number, in DerniersIdentifiants, is raised by the rows read
 * and by local creations, which take the next one. Code that must not disturb the caller's
 * position wraps its moves in Empiler and Depiler.
 */
#include "model/tables/SupEleve.h"

#include "messaging/BaseUtilisateurs.h"
#include "model/frame/ServicesModele.h"
#include "model/settings/SupDroits.h"
#include "model/tables/SupLieu.h"
#include "model/tables/SupModaliteAdmission.h"
#include "model/EtatBase.h"
#include "model/tables/SupPays.h"
#include "model/tables/SupRelationFamille.h"
#include "model/tables/SupRelationRessourceEleve.h"
#include "model/frame/ChangementModele.h"
#include "runtime/Collation.h"
#include "runtime/Comparai.h"
#include "runtime/SysUtils.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace {
namespace eleve {

#define E(champ) static_cast<int32_t>(offsetof(TypeEleve, champ))

// Where each field lies in one network layout (-1: absent).
struct TPlacesEleve {
    // The rows of Places are filled by position, so a field added here needs a value at the same
    // rank in each row.
    int32_t taille, identifiant, nom, nomJF, prenom, adresse1, adresse2, codePostal, ville, fixe, portable,
        national, date, lieu, pays, sexe, redoublant, cursus, modalite, email, porte, valeur, proprietaire;
};

// One row for each layout, oldest first; the row number is the K of VersLocal and the argument of
// ChampsDe. A text takes its capacity plus a length byte: in the first row the name at 4 takes 26
// bytes, so the first name is at 30. The last two rows have the same size and differ by the
// carried flag at 513, which pushes the coded value from 513 to 514 and the owner from 526 to 527.
// Size alone therefore cannot tell them apart.
constexpr TPlacesEleve Places[] = {
    {184, -1, 4, -1, 30, -1, -1, -1, -1, -1, -1, 56, 80, 88, 92, 96, 104, -1, -1, 105, -1, 166, 179},
    {448, -1, 4, 30, 56, 84, 145, 206, 212, 216, 237, 258, 280, 288, 292, 296, 304, 305, -1, 366, -1, 427, 440},
    {456, -1, 4, 30, 56, 84, 145, 206, 212, 216, 237, 258, 280, 288, 292, 296, 304, 305, 368, 372, -1, 433, 446},
    {536, 4, 85, 111, 137, 164, 225, 286, 292, 296, 317, 338, 360, 368, 372, 376, 384, 385, 448, 452, -1, 513, 526},
    {536, 4, 85, 111, 137, 164, 225, 286, 292, 296, 317, 338, 360, 368, 372, 376, 384, 385, 448, 452, 513, 514, 527},
};

std::vector<TChampReseau> Rangees(const TPlacesEleve& p)
{
    std::vector<TChampReseau> c = {ChampCardinal(0, 4, E(Numero))};
    // An absent field gets no entry, so reading leaves in place the default that VersLocal has set
    // beforehand.
    const auto texte = [&](int32_t at, int32_t capacite, int32_t local) {
        if (at >= 0)
            c.push_back(ChampTexte(at, capacite, local));
    };
    const auto reference = [&](int32_t at, int32_t slot, int32_t local) {
        if (at >= 0)
            c.push_back(ChampReference(at, slot, local));
    };
    texte(p.identifiant, 80, E(IdentifiantExterne));
    texte(p.nom, 25, E(Nom));
    texte(p.nomJF, 25, E(NomJF));
    texte(p.prenom, 25, E(Prenom));
    texte(p.adresse1, 60, E(Adresse1));
    texte(p.adresse2, 60, E(Adresse2));
    texte(p.codePostal, 5, E(CodePostal));
    reference(p.ville, SlotLieu, E(Ville));
    texte(p.fixe, 20, E(TelFixe));
    texte(p.portable, 20, E(TelPortable));
    texte(p.national, 16, E(NumeroNational));
    // The date, sex, repeating flag and coded value have a place in all five layouts, hence no
    // test for -1.
    c.push_back(ChampReel(p.date, E(DateNaissance)));
    reference(p.lieu, SlotLieu, E(LieuNaissance));
    reference(p.pays, SlotPays, E(Pays));
    c.push_back(ChampOctet(p.sexe, E(Sexe)));
    c.push_back(ChampOctet(p.redoublant, E(Redoublant)));
    texte(p.cursus, 60, E(Cursus));
    reference(p.modalite, SlotModaliteAdmission, E(ModaliteAdmission));
    texte(p.email, 60, E(EMail));
    if (p.porte >= 0)
        c.push_back(ChampOctet(p.porte, E(Porte)));
    // The coded value travels as its 13 characters, without length byte.
    c.push_back(ChampOctets(p.valeur, 13, E(ValeurCodee) + 1));
    texte(p.proprietaire, 3, E(Proprietaire));
    return c;
}

const std::vector<TChampReseau>& ChampsDe(int k)
{
    // Built once, at the first call, and kept for the whole run, so the references returned stay
    // valid. The argument is not checked and must be 0 to 4.
    static const std::vector<TChampReseau> c[] = {Rangees(Places[0]), Rangees(Places[1]), Rangees(Places[2]),
                                                  Rangees(Places[3]), Rangees(Places[4])};
    return c[k];
}

template <int K>
bool VersLocal(const void* source, void* destination, int32_t identifiant, uint8_t genre)
{
    // A deletion brings no fields to read: the record is left as it is and the highest number does
    // not move.
    if (genre == 2)
        return true;
    auto* d = static_cast<TypeEleve*>(destination);
    // The row is read into a copy, and the record is replaced at the very end. A failed read thus
    // leaves the student and the highest number unchanged.
    TypeEleve e = *d;
    // What the layout lacks is empty; references not found are none.
    const uint8_t extrait = e.Extrait, selection = e.Selection;
    // Clearing first removes the old values of fields the layout lacks, but the two local flags do
    // not travel and would be lost, so they are put back.
    e = TypeEleve{};
    e.Extrait = extrait;
    e.Selection = selection;
    // Set before the read: the four older layouts keep this 1, the current one overwrites it with
    // the value received.
    e.Porte = 1;
    if (!ChampsVersLocal(ChampsDe(K), static_cast<const uint8_t*>(source), Places[K].taille, &e, sizeof e))
        return false;
    // The 13 characters were copied just after the length byte, which the network does not carry;
    // without this line the text would still count as empty.
    e.ValeurCodee.Longueur = 13;
    e.Identifiant = identifiant;
    if (genre == 0) {
        e.Extrait = 0;
        e.Selection = 1;
    }
    // The counter goes up but not down. After reading numbers 3, 9 and 5 it is at least 9, so a
    // local creation does not take a number already read.
    uint32_t& dernier = DerniersIdentifiants[IndexDernierNumeroEleve];
    if (e.Numero > dernier)
        dernier = e.Numero;
    *d = e;
    return true;
}

// Index segments compare the stored text with its length byte, so a text of 25 characters is a
// segment of 26 bytes.
constexpr int32_t Chaine(int capacite)
{
    return capacite + 1;
}

TDefinitionTable Definir()
{
    TDefinitionTable d;
    d.Nom = ".ELE";
    d.Slot = SlotEleve;
    d.TailleLocale = sizeof(TypeEleve);
    const TSegmentIndex nom{E(Nom), Chaine(25), ComparerChainesCourtes};
    const TSegmentIndex prenom{E(Prenom), Chaine(25), ComparerChainesCourtes};
    const TSegmentIndex date{E(DateNaissance), 8, ComparerReels};
    // Numbered from 1 in this order. The numbers 2, 3, 5 and 6 are written out in the searches,
    // the count and the identifier check below, so moving an index silently changes what those
    // look at.
    d.Index = {
        {{{E(Identifiant), 4, ComparerEntiers32}}, false},
        {{nom, prenom, date}, true},
        {{{E(Selection), 1, ComparerOctetsInverse}, {E(Extrait), 1, ComparerOctetsInverse}, nom, prenom}, false},
        {{{E(NumeroNational), Chaine(16), ComparerChainesCourtes}}, false},
        {{{E(Numero), 4, ComparerCardinaux}}, true},
        {{{E(IdentifiantExterne), Chaine(80), ComparerChainesCourtes}}, false},
        {{nom, date}, false},
        {{nom, prenom}, false},
    };
    d.IndexIdentifiant = 1;
    // The limits rise from one layout to the next, and each line repeats its row number in both
    // the reader and the field list; the two must agree. A base in version 4.0.7, for example, is
    // past the second limit and below the third, so its rows have 456 bytes.
    d.Dispositions = {
        {true, {4, 0, 1}, 184, VersLocal<0>, nullptr, ChampsDe(0)},
        {true, {4, 0, 6}, 448, VersLocal<1>, nullptr, ChampsDe(1)},
        {true, {4, 0, 9}, 456, VersLocal<2>, nullptr, ChampsDe(2)},
        {true, {5, 0, 9}, 536, VersLocal<3>, nullptr, ChampsDe(3)},
        {false, {}, TailleReseauEleve, VersLocal<4>, nullptr, ChampsDe(4)},
    };
    d.CreationsParDefaut = CreerElevesParDefaut;
    return d;
}

// Runs a search on `index` from the work record; false restores the
// record current before.
bool Chercher(int32_t index)
{
    TTableModele& t = TableEleve();
    // The caller has already written its key into the work record, so a failed search must go back
    // to this record, or the key would stay mixed with the fields of the previous student.
    const uint32_t avant = t.NumeroCourant();
    XiChercher(t.Handle(), index);
    if (XiStatut() == 1)
        return true;
    t.AllerA(avant);
    return false;
}

// A setter: the right, the request data, the local change.
bool Modifier(uint32_t code, std::span<const uint8_t> donnees, const std::function<void(TypeEleve&)>& ecrire)
{
    // The right is tested before anything else, so a refusal sends no request and changes no
    // record.
    if (!DroitModifierEleve())
        return false;
    return ModifierEnregistrement<TypeEleve>(TableEleve(), code, donnees, [&](TypeEleve& e) {
        ecrire(e);
        return true;
    });
}

// One field, written as it is, under the right to modify.
template <class C, class V>
bool ModifierChampEleve(uint32_t code, C champ, const V& valeur)
{
    return DroitModifierEleve() && ModifierChamp(TableEleve(), code, champ, valeur);
}

// A reference setter: `numero` must be 0 or a live record of `table`.
bool ModifierReference(uint32_t code, TTableModele& table, uint32_t numero, uint32_t TypeEleve::*champ)
{
    // The network knows the target by its identifier, the local record by its record number. For a
    // town in record 12 with identifier 345, the request carries 345 and the student keeps 12.
    // Number 0 skips the check and sends 0, which removes the reference.
    int32_t identifiant = 0;
    if (numero != 0) {
        identifiant = table.IdentifiantDe(numero);
        // The test has to move the other table, so its position is stacked and restored before the
        // result is looked at, on refusal as well.
        table.Empiler();
        const bool vivant = table.Existe() && table.AllerA(numero);
        table.Depiler();
        if (!vivant)
            return false;
    }
    uint8_t donnees[4];
    PoserI32(donnees, identifiant);
    return Modifier(code, donnees, [&](TypeEleve& e) { e.*champ = numero; });
}

} // namespace eleve
} // namespace

QZ_DEFINIR_UNITE_TABLE(Eleve, TypeEleve, eleve::Definir)

uint32_t DernierNumeroEleve()
{
    return DerniersIdentifiants[IndexDernierNumeroEleve];
}

// Wipes the whole work record, so names, date and number must be written after this call, as
// CreerEleve does. The number is left at 0.
void InitialiserEleve()
{
    TableEleve().Initialiser();
    TypeEleve& e = EleveCourant();
    e.Extrait = 1;
    e.Porte = 1;
    e.Selection = 1;
    e.Proprietaire.Affecter(BaseUtilisateurs().CodeUtilisateurConnecte);
}

void CreerElevesParDefaut()
{
    TableEleve().CreerParDefaut(CM_CREER_ELEVES_PAR_DEFAUT, {});
}

// The key goes into the work record itself, replacing the number of the current student until the
// search ends.
bool SelectionnerEleveParNumero(uint32_t numero)
{
    if (!TableEleve().Existe())
        return false;
    EleveCourant().Numero = numero;
    return eleve::Chercher(5);
}

// All three values must match, as they form the whole key of index 2. The date is compared as a
// real number, so a time of day in it counts.
bool SelectionnerEleveParNomPrenomDate(const std::string& nom, const std::string& prenom, double date)
{
    if (!TableEleve().Existe())
        return false;
    TypeEleve& e = EleveCourant();
    e.Nom.Affecter(nom);
    e.Prenom.Affecter(prenom);
    e.DateNaissance = date;
    return eleve::Chercher(2);
}

// Index 6 is not unique: uniqueness of non-empty identifiers is kept by ModifierIdentifiantEleve,
// and students without an identifier share the empty one.
bool SelectionnerEleveParIdentifiant(const std::string& identifiant)
{
    if (!TableEleve().Existe())
        return false;
    EleveCourant().IdentifiantExterne.Affecter(identifiant);
    return eleve::Chercher(6);
}

int32_t CleEleve(uint32_t numero)
{
    return IdentifiantEleve(numero);
}

uint32_t EleveDeCle(int32_t identifiant)
{
    TTableModele& t = TableEleve();
    if (!t.Existe())
        return 0;
    return t.NumeroDeIdentifiant(identifiant);
}

bool EleveExiste(uint32_t numero)
{
    TTableModele& t = TableEleve();
    if (!t.Existe() || numero == 0)
        return false;
    // AllerA changes the current student, so the caller's position is stacked around the test.
    t.Empiler();
    const bool existe = t.AllerA(numero);
    t.Depiler();
    return existe;
}

bool CleEleveExiste(int32_t identifiant)
{
    return EleveDeCle(identifiant) != 0;
}

uint32_t NombreEleves(int kind)
{
    TTableModele& t = TableEleve();
    if (!t.Existe() || kind < 0 || kind > 2)
        return 0;
    if (kind == 0)
        return t.Nombre();
    // Index 3 puts the flagged students first (then the extracted ones).
    uint32_t n = 0;
    t.Empiler();
    // Both flags sort in descending order, so the students wanted come first and the count can
    // stop at the first that fails. With (selection, extracted) rows (1,1), (1,1), (1,0), (0,1),
    // kind 2 stops at the third and gives 2, kind 1 stops at the fourth and gives 3.
    for (bool ok = XiPremier(t.Handle(), 3); ok; ok = XiSuivant(t.Handle(), 3)) {
        const TypeEleve& e = EleveCourant();
        if (e.Selection == 0 || (kind == 2 && e.Extrait == 0))
            break;
        ++n;
    }
    t.Depiler();
    return n;
}

bool ParcourirEleves(int32_t index, const std::function<bool()>& routine)
{
    return TableEleve().Parcourir(index, 0, nullptr, routine);
}

bool CreerEleve(const std::string& nom, const std::string& prenom, double dateNaissance)
{
    TTableModele& t = TableEleve();
    if (!t.Existe() || !DroitCreerEleve())
        return false;
    // The texts are cut once, here, so that the request and the local record hold the same values.
    TypeChaineCourte<25> n, p;
    n.Affecter(nom);
    p.Affecter(prenom);
    // Each text takes 26 bytes with its length, up to byte 51; bytes 52 to 55 stay zero and the
    // date fills 56 to 63.
    uint8_t requete[64] = {};
    EcrireChaineCourte(n.Texte(), requete, 25);
    EcrireChaineCourte(p.Texte(), requete + 26, 25);
    PoserR64(requete + 56, dateNaissance);
    return ExecuterChangement(RequeteCreation(t, CM_CREER_ELEVE, requete), [&] {
        InitialiserEleve();
        TypeEleve& e = EleveCourant();
        e.Nom = n;
        e.Prenom = p;
        e.DateNaissance = dateNaissance;
        uint32_t& dernier = DerniersIdentifiants[IndexDernierNumeroEleve];
        // The number is tried before it is taken. With 41 as the highest, the new student gets 42;
        // if the insertion is refused, the counter stays at 41 and the next creation tries 42
        // again.
        e.Numero = dernier + 1;
        if (!XiInserer(t.Handle()) || XiStatut() != 1)
            return false;
        ++dernier;
        // The table is marked and the session told after a successful insertion, so a refused
        // duplicate leaves no trace of a change.
        IServicesModele& s = ServicesModele();
        s.MarquerArticleModifie(0, t.NumeroTable());
        s.SignalerModificationSession();
        return true;
    });
}

bool SupprimerEleve(uint8_t drapeau)
{
    TTableModele& t = TableEleve();
    if (!t.Existe() || t.NumeroCourant() == 0 || !DroitSupprimerEleve())
        return false;
    return ExecuterChangement(
        RequeteDuCourant(t, CM_SUPPRIMER_ELEVE, std::span<const uint8_t>(&drapeau, 1)), [&] {
            // The number is noted first because deleting the relations may move the student table;
            // AllerA then comes back to the student, and the deletion is given up if it cannot.
            const uint32_t numero = t.NumeroCourant();
            SupprimerRelationsDeEleve(numero, drapeau);
            SupprimerRelationsFamilleDeElement(numero, 3);
            if (!t.AllerA(numero))
                return false;
            IServicesModele& s = ServicesModele();
            // Marked while the student is still the current record, that is before XiSupprimer;
            // the session is told once the deletion has succeeded.
            s.MarquerArticleModifie(2, t.NumeroTable());
            const bool ok = XiSupprimer(t.Handle());
            if (ok)
                s.SignalerModificationSession();
            return ok;
        });
}

bool SupprimerEleveNumero(uint32_t numero, uint8_t drapeau)
{
    TTableModele& t = TableEleve();
    if (!t.Existe() || numero == 0)
        return false;
    t.Empiler();
    // SupprimerEleve acts on the current student, so a number that cannot be reached must stop
    // here, or another student could be deleted.
    const bool ok = t.AllerA(numero) && SupprimerEleve(drapeau);
    t.Depiler();
    return ok;
}

bool SupprimerTableauEleves(TypeEnsembleTrie& ensemble)
{
    // An empty set succeeds even for a user without the right to delete.
    if (ensemble.Nombre == 0)
        return true;
    if (!DroitSupprimerEleve())
        return false;
    TTableModele& t = TableEleve();
    // Outside exclusive mode the whole set goes in one operation rather than one request per
    // student.
    if (ServicesModele().HorsModeExclusif())
        return t.SupprimerEnsemble(CM_SUPPRIMER_ELEVES_DU_TABLEAU, ensemble);
    // Stays in scope to the end of the function, so it spans all the deletions of the loop.
    TGardeTraitementModele garde(CM_SUPPRIMER_ELEVES_DU_TABLEAU);
    // The set is both input and result: its content moves to a copy, then it is filled again with
    // the refusals. From {4, 7, 9} with 7 refused, the caller gets back {7} and false. Positions
    // in the set start at 1.
    TypeEnsembleTrie copie{};
    EnsembleCopier(ensemble, copie);
    EnsembleVider(ensemble);
    EnsembleInitialiser(ensemble);
    for (int32_t i = 1; i <= copie.Nombre; ++i)
        if (!SupprimerEleveNumero(copie[i], 0))
            EnsembleAjouter(copie[i], ensemble);
    EnsembleVider(copie);
    return ensemble.Nombre == 0;
}

void ExtraireEleve(uint8_t extrait)
{
    TTableModele& t = TableEleve();
    if (!t.Existe() || t.NumeroCourant() == 0)
        return;
    // Neither right nor request is involved, as the flag is local. It is a segment of index 3, so
    // the student may change place in that order; take care when calling this during a walk on
    // index 3.
    EleveCourant().Extrait = extrait;
    XiModifier(t.Handle());
}

// The name is part of unique index 2, as are the first name and the birth date, so these three
// setters can fail on a homonym born the same day.
bool ModifierNomEleve(const std::string& v)
{
    return eleve::ModifierChampEleve(CM_MODIFIER_NOM_ELEVE, &TypeEleve::Nom, v);
}
bool ModifierPrenomEleve(const std::string& v)
{
    return eleve::ModifierChampEleve(CM_MODIFIER_PRENOM_ELEVE, &TypeEleve::Prenom, v);
}
bool ModifierNumeroNationalEleve(const std::string& v)
{
    return eleve::ModifierChampEleve(CM_MODIFIER_NUMERONATIONAL_ELEVE, &TypeEleve::NumeroNational, v);
}
bool ModifierDateNaissanceEleve(double v)
{
    return eleve::ModifierChampEleve(CM_MODIFIER_DATE_ELEVE, &TypeEleve::DateNaissance, v);
}
// For references, the table passed must be the one the field refers to: its records give both the
// check and the identifier sent.
bool ModifierLieuNaissanceEleve(uint32_t lieu)
{
    return eleve::ModifierReference(CM_MODIFIER_LIEU_ELEVE, TableLieu(), lieu, &TypeEleve::LieuNaissance);
}
bool ModifierPaysEleve(uint32_t pays)
{
    return eleve::ModifierReference(CM_MODIFIER_PAYS_ELEVE, TablePays(), pays, &TypeEleve::Pays);
}
bool ModifierSexeEleve(uint8_t v)
{
    return eleve::ModifierChampEleve(CM_MODIFIER_SEXE_ELEVE, &TypeEleve::Sexe, v);
}
bool ModifierRedoublantEleve(uint8_t v)
{
    return eleve::ModifierChampEleve(CM_MODIFIER_REDOUBLANT_ELEVE, &TypeEleve::Redoublant, v);
}
bool ModifierEMailEleve(const std::string& v)
{
    return eleve::ModifierChampEleve(CM_MODIFIER_EMAIL_ELEVE, &TypeEleve::EMail, v);
}
bool ModifierNomJeuneFilleEleve(const std::string& v)
{
    return eleve::ModifierChampEleve(CM_MODIFIER_NOMJF_ELEVE, &TypeEleve::NomJF, v);
}
bool ModifierCursusEleve(const std::string& v)
{
    return eleve::ModifierChampEleve(CM_MODIFIER_CURSUS_ELEVE, &TypeEleve::Cursus, v);
}
bool ModifierAdresse1Eleve(const std::string& v)
{
    return eleve::ModifierChampEleve(CM_MODIFIER_ADRESSE1_ELEVE, &TypeEleve::Adresse1, v);
}
bool ModifierAdresse2Eleve(const std::string& v)
{
    return eleve::ModifierChampEleve(CM_MODIFIER_ADRESSE2_ELEVE, &TypeEleve::Adresse2, v);
}
bool ModifierCodePostalEleve(const std::string& v)
{
    return eleve::ModifierChampEleve(CM_MODIFIER_CODEPOSTAL_ELEVE, &TypeEleve::CodePostal, v);
}
bool ModifierVilleEleve(uint32_t lieu)
{
    return eleve::ModifierReference(CM_MODIFIER_VILLE_ELEVE, TableLieu(), lieu, &TypeEleve::Ville);
}
bool ModifierTelephoneFixeEleve(const std::string& v)
{
    return eleve::ModifierChampEleve(CM_MODIFIER_FIXE_ELEVE, &TypeEleve::TelFixe, v);
}
bool ModifierTelephonePortableEleve(const std::string& v)
{
    return eleve::ModifierChampEleve(CM_MODIFIER_PORTABLE_ELEVE, &TypeEleve::TelPortable, v);
}
bool ModifierProprietaireEleve(const std::string& v)
{
    // The request carries the code as given; the record keeps it in upper case.
    TypeChaineCourte<3> c;
    c.Affecter(v);
    // One length byte and up to three characters. For "ab" the request holds "ab" and the local
    // record "AB".
    uint8_t donnees[4];
    EcrireChaineCourte(c.Texte(), donnees, 3);
    TypeChaineCourte<3> majuscules;
    majuscules.Affecter(AnsiUpperCase(c.Texte()));
    return eleve::Modifier(CM_MODIFIER_PROPRIETAIRE_ELEVE, donnees, [&](TypeEleve& e) { e.Proprietaire = majuscules; });
}
bool ModifierModaliteAdmissionEleve(uint32_t modalite)
{
    return eleve::ModifierReference(CM_MODIFIER_MODALITEADMISSION_ELEVE, TableModaliteAdmission(), modalite,
                                    &TypeEleve::ModaliteAdmission);
}
bool ModifierIdentifiantEleve(const std::string& v)
{
    TTableModele& t = TableEleve();
    if (!t.Existe() || t.NumeroCourant() == 0)
        return false;
    // The search uses the identifier cut to 80 characters, the form in which it can be stored.
    TypeChaineCourte<80> c;
    c.Affecter(v);
    if (c.Longueur != 0) {
        bool pris = false;
        TypeEleve cle{};
        cle.IdentifiantExterne = c;
        // The assignment is also the routine's answer: the first match sets the flag and ends the
        // walk. This check is what keeps identifiers distinct, since index 6 accepts duplicates,
        // and it comes before any request.
        t.Parcourir(6, 1, &cle, [&] { return pris = true; });
        if (pris)
            return false;
    }
    return eleve::ModifierChampEleve(CM_MODIFIER_IDENTIFIANT_ELEVE, &TypeEleve::IdentifiantExterne, v);
}

#undef E
