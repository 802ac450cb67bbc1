#include "webservice/SvcWEtudiants.h"

#include "localisation/Traduction.h"
#include "model/tables/SupEleve.h"
#include "model/tables/SupLieu.h"
#include "model/tables/SupModaliteAdmission.h"
#include "model/settings/SupParametre.h"
#include "model/tables/SupPays.h"
#include "model/tables/SupRelationRessource.h"
#include "model/tables/SupRelationRessourceEleve.h"
#include "model/tables/SupRessource.h"
#include "webservice/CadreOperations.h"
#include "webservice/ClesElementsSvcW.h"
#include "webservice/CoursCommunSvcW.h"

#include <set>

namespace {

constexpr const char* Mot = "Etudiants";
constexpr int32_t IndexNomPrenomDate = 2;
constexpr int32_t IndexNumeroNational = 4;
constexpr int32_t IndexIdentifiant = 6;
constexpr int32_t IndexNomLieu = 3;
constexpr int32_t IndexNationalitePays = 4;
constexpr int32_t IndexNomModalite = 2;
// The long date of the messages.
constexpr const char* FormatDateLongue = "dddd d mmmm yyyy";
// Keys of this port that do not start with the port's word.
constexpr const char* CleCreationIdentifiantImpossible = "SupSvcWEtudiantCreationIdentifiantImpossible_SSSS";
constexpr const char* CleIdentifiantIntrouvable = "SupSvcWEtudiantIdentifiantIntrouvable_S";
constexpr const char* CleEchecCreationVille = "SupSvcWEnseignantsEchecCreationVille_S";

std::string Cle(std::string_view cause) { return CleMessageSvcW(Mot, cause); }

const EntiteSvcW& E() { return EtudiantsSvcW(); }
TypeEleve& Ele() { return EleveCourant(); }

std::string TexteDate(double date) { return FormatDateTime(FormatDateLongue, date); }

// The rules of a text: the empty text (refused under `vide` when given),
// blanks at either end (refused under `espaces` when given), the length
// (refused under `tropLong` formatted with the maximum).
void VerifierTexte(const std::string& v, const char* vide, const char* espaces, const char* tropLong, int maximum)
{
    if (v.empty()) {
        if (vide)
            LeverErreurCleSvcW(Cle(vide));
        return;
    }
    if (espaces && Trim(v) != v)
        LeverErreurCleSvcW(Cle(espaces));
    if (static_cast<int>(v.size()) > maximum)
        LeverErreurCleSvcW(Cle(tropLong), {maximum});
}
void VerifierNom(const std::string& v) { VerifierTexte(v, "NomVide", "NomAvecEspaces", "NomTropLong_D", 25); }
void VerifierPrenom(const std::string& v)
{
    VerifierTexte(v, nullptr, "PrenomAvecEspaces", "PrenomTropLong_D", 25);
}
void VerifierIdentifiant(const std::string& v)
{
    VerifierTexte(v, nullptr, "IdentifiantAvecEspaces", "IdentifiantTropLong_D", 80);
}

// Field readers of the current student.
std::string Nom() { return std::string(Ele().Nom.Texte()); }
std::string Prenom() { return std::string(Ele().Prenom.Texte()); }
DateSvcW DateDeNaissance() { return {Ele().DateNaissance}; }
double DateActuelle() { return Ele().DateNaissance; }
std::string Identifiant() { return std::string(Ele().IdentifiantExterne.Texte()); }
std::string EMail() { return std::string(Ele().EMail.Texte()); }
std::string Sexe() { return TraduireCleTexte(Ele().Sexe == 1 ? "SupAffEleveF" : "SupAffEleveM"); }
std::string NumeroNational() { return std::string(Ele().NumeroNational.Texte()); }
std::string NomJeuneFille() { return std::string(Ele().NomJF.Texte()); }
std::string LieuDeNaissance() { return Ele().LieuNaissance == 0 ? std::string() : NomLieu(Ele().LieuNaissance); }
uint32_t LieuActuel() { return Ele().LieuNaissance; }
std::string Nationalite() { return Ele().Pays == 0 ? std::string() : NationalitePays(Ele().Pays); }
uint32_t PaysActuel() { return Ele().Pays; }
std::string Adresse1() { return std::string(Ele().Adresse1.Texte()); }
std::string Adresse2() { return std::string(Ele().Adresse2.Texte()); }
std::string CodePostal() { return std::string(Ele().CodePostal.Texte()); }
std::string Ville() { return Ele().Ville == 0 ? std::string() : NomLieu(Ele().Ville); }
uint32_t VilleActuelle() { return Ele().Ville; }
std::string TelephoneFixe() { return std::string(Ele().TelFixe.Texte()); }
std::string TelephonePortable() { return std::string(Ele().TelPortable.Texte()); }
bool Redoublant() { return Ele().Redoublant != 0; }
std::string Modalite()
{
    return Ele().ModaliteAdmission == 0 ? std::string() : NomModaliteAdmission(Ele().ModaliteAdmission);
}
uint32_t ModaliteActuelle() { return Ele().ModaliteAdmission; }
std::string CursusAnterieur() { return std::string(Ele().Cursus.Texte()); }
std::string Proprietaire() { return std::string(Ele().Proprietaire.Texte()); }

bool Extrait() { return Ele().Extrait != 0; }
void Extraire(bool oui) { ExtraireEleve(oui ? 1 : 0); }

std::string PreparerNom(const std::string& v)
{
    VerifierNom(v);
    return v;
}
std::string PreparerPrenom(const std::string& v)
{
    VerifierPrenom(v);
    return v;
}
std::string PreparerIdentifiant(const std::string& v)
{
    VerifierIdentifiant(v);
    return v;
}
std::string PreparerEMail(const std::string& v)
{
    VerifierTexte(v, nullptr, "EMailAvecEspaces", "EMailTropLong_D", 60);
    return v;
}
std::string PreparerNomJeuneFille(const std::string& v)
{
    VerifierTexte(v, nullptr, "NomAvecEspaces", "NomTropLong_D", 25);
    return v;
}
std::string PreparerAdresse(const std::string& v)
{
    VerifierTexte(v, nullptr, nullptr, "AdresseTropLong_D", 60);
    return v;
}
std::string PreparerCodePostal(const std::string& v)
{
    VerifierTexte(v, nullptr, nullptr, "CodePostalTropLong_D", 5);
    return v;
}
std::string PreparerTelephone(const std::string& v)
{
    VerifierTexte(v, nullptr, nullptr, "TelephoneTropLong_D", 20);
    return v;
}
std::string PreparerCursus(const std::string& v)
{
    VerifierTexte(v, nullptr, nullptr, "CursusTropLongue_D", 60);
    return v;
}
double PreparerDate(const DateSvcW& v) { return v.Valeur; }
bool PreparerRedoublant(const bool& v) { return v; }

// A national number another student already has is refused; the search
// keeps the current student.
std::string PreparerNumeroNational(const std::string& v)
{
    VerifierTexte(v, nullptr, nullptr, "NumeroNationalTropLong_D", 13);
    if (v.empty())
        return v;
    TTableModele& t = TableEleve();
    const uint32_t moi = t.NumeroCourant();
    t.Empiler();
    Ele().NumeroNational.Affecter(v);
    XiChercher(t.Handle(), IndexNumeroNational);
    const uint32_t trouve = XiStatut() == 1 ? t.NumeroCourant() : 0;
    t.Depiler();
    if (trouve != 0 && trouve != moi)
        LeverErreurCleSvcW(Cle("NumeroNationalExisteDeja"));
    return v;
}

// "F" or "f" female (1), "M" or "m" male (0). The sex is never compared
// with the stored one: every valid call sends the change.
int32_t PreparerSexe(const std::string& v)
{
    if (v == "F" || v == "f")
        return 1;
    if (v == "M" || v == "m")
        return 0;
    LeverErreurCleSvcW(Cle("SexeMalforme"));
}
int32_t SexeJamaisEgal() { return -1; }

// The owner is given as a user's name; what is stored is that user's code.
std::string PreparerProprietaire(const std::string& v)
{
    return CodeProprietaireSvcW(v, Cle("EchecModificationProprietaireNonAdmin"));
}

// The record of `table` whose text (put in the work record by `poser`)
// `index` finds; else the one `creer` makes (its failure refused under
// `cleEchec` with the text). The empty text is none (0).
uint32_t Resoudre(const std::string& v, TTableModele& table, int32_t index, const std::function<void()>& poser,
                  const std::function<bool()>& creer, const char* cleEchec)
{
    if (v.empty())
        return 0;
    if (table.Existe()) {
        poser();
        XiChercher(table.Handle(), index);
        if (XiStatut() == 1)
            return table.NumeroCourant();
    }
    if (!creer())
        LeverRefusModeleSvcW(cleEchec, {v});
    return table.NumeroCourant();
}
uint32_t PreparerLieu(const std::string& v)
{
    VerifierTexte(v, nullptr, nullptr, "VilleTropLongue_D", 30);
    return Resoudre(
        v, TableLieu(), IndexNomLieu, [&] { LieuCourant().Nom.Affecter(v); }, [&] { return CreerLieu(v); },
        CleEchecCreationVille);
}
uint32_t PreparerNationalite(const std::string& v)
{
    VerifierTexte(v, nullptr, nullptr, "NationaliteTropLongue_D", 30);
    const std::string cle = Cle("EchecCreationNationnalite_S");
    return Resoudre(
        v, TablePays(), IndexNationalitePays, [&] { PaysCourant().Nationalite.Affecter(v); },
        [&] { return CreerPays(v, v, " "); }, cle.c_str());
}
uint32_t PreparerModalite(const std::string& v)
{
    VerifierTexte(v, nullptr, nullptr, "ModaliteTropLongue_D", 60);
    const std::string cle = Cle("EchecCreationModalite_S");
    return Resoudre(
        v, TableModaliteAdmission(), IndexNomModalite, [&] { ModaliteAdmissionCourant().Nom.Affecter(v); },
        [&] { return CreerModaliteAdmission(v); }, cle.c_str());
}

bool ModifierNom(const std::string& v) { return ModifierNomEleve(v); }
bool ModifierPrenom(const std::string& v) { return ModifierPrenomEleve(v); }
bool ModifierDate(const double& v) { return ModifierDateNaissanceEleve(v); }
bool ModifierIdentifiant(const std::string& v) { return ModifierIdentifiantEleve(v); }
bool ModifierEMail(const std::string& v) { return ModifierEMailEleve(v); }
bool ModifierSexe(const int32_t& v) { return ModifierSexeEleve(static_cast<uint8_t>(v)); }
bool ModifierNumeroNational(const std::string& v) { return ModifierNumeroNationalEleve(v); }
bool ModifierNomJeuneFille(const std::string& v) { return ModifierNomJeuneFilleEleve(v); }
bool ModifierLieu(const uint32_t& v) { return ModifierLieuNaissanceEleve(v); }
bool ModifierNationalite(const uint32_t& v) { return ModifierPaysEleve(v); }
bool ModifierAdresse1(const std::string& v) { return ModifierAdresse1Eleve(v); }
bool ModifierAdresse2(const std::string& v) { return ModifierAdresse2Eleve(v); }
bool ModifierCodePostal(const std::string& v) { return ModifierCodePostalEleve(v); }
bool ModifierVille(const uint32_t& v) { return ModifierVilleEleve(v); }
bool ModifierTelephoneFixe(const std::string& v) { return ModifierTelephoneFixeEleve(v); }
bool ModifierTelephonePortable(const std::string& v) { return ModifierTelephonePortableEleve(v); }
bool ModifierRedoublant(const bool& v) { return ModifierRedoublantEleve(v ? 1 : 0); }
bool ModifierModalite(const uint32_t& v) { return ModifierModaliteAdmissionEleve(v); }
bool ModifierCursus(const std::string& v) { return ModifierCursusEleve(v); }
bool ModifierProprietaire(const std::string& v) { return ModifierProprietaireEleve(v); }

// Deletes the students of the set; the set keeps those still present.
void Supprimer(TypeEnsembleTrie& ensemble)
{
    static_cast<void>(SupprimerTableauEleves(ensemble));
    for (int32_t i = ensemble.Nombre; i >= 1; --i)
        if (!CleEtudiantValideSvcW(ensemble[i]))
            EnsembleSupprimerA(i, ensemble);
}

// The resources of one kind the student belongs to, ascending.
std::set<uint32_t> RessourcesDeEleve(uint32_t eleve, uint8_t genre)
{
    std::set<uint32_t> r;
    ParcourirRessourcesDeEleveDuGenre(eleve, genre, [&] {
        r.insert(RelationRessourceEleveCourant().Ressource);
        return false;
    });
    return r;
}

std::vector<uint32_t> ElevesDeRessource(uint8_t genre, uint32_t ressource)
{
    std::set<uint32_t> e;
    ParcourirElevesDeRessource(genre, ressource, [&] {
        e.insert(RelationRessourceEleveCourant().Eleve);
        return false;
    });
    return {e.begin(), e.end()};
}

bool RelationExiste(uint8_t genre, uint32_t ressource, uint32_t eleve)
{
    TTableModele& t = TableRelationRessourceEleve();
    t.Empiler();
    const bool existe = SelectionnerRelationRessourceEleve(genre, ressource, eleve);
    t.Depiler();
    return existe;
}

// Puts the student into the resource through `ajouter` (the model's
// change of a set); a false answer, or the student left in the set as not
// added, is a refusal.
bool AjouterAuTableau(uint32_t eleve, uint32_t ressource, bool (*ajouter)(TypeEnsembleTrie&, uint32_t))
{
    TypeEnsembleTrie ensemble{};
    EnsembleInitialiser(ensemble);
    EnsembleAjouter(eleve, ensemble);
    const bool ok = ajouter(ensemble, ressource) && ensemble.Nombre == 0;
    EnsembleVider(ensemble);
    return ok;
}

// Takes the student out of the resource; nothing when it is not in it.
bool Retirer(uint8_t genre, uint32_t ressource, uint32_t eleve)
{
    if (!SelectionnerRelationRessourceEleve(genre, ressource, eleve))
        return true;
    if (!TableRessource().AllerA(ressource))
        return false;
    return SupprimerRelationRessourceEleve(GestionParEleves ? 1 : 0, 0);
}

} // namespace

void TSvcWEtudiants::VerifierGestionEtudiants()
{
    if (!GestionParEleves)
        LeverErreurCleSvcW(Cle("GestionDesactivee"));
}

CleEtudiant TSvcWEtudiants::CreerEtudiant(std::string nom, std::string prenom, DateSvcW dateDeNaissance)
{
    VerifierNom(nom);
    VerifierPrenom(prenom);
    if (!CreerEleve(nom, prenom, dateDeNaissance.Valeur))
        LeverRefusModeleSvcW(Cle("CreationImpossible_SSS"), {nom, prenom, TexteDate(dateDeNaissance.Valeur)});
    return {TableEleve().NumeroCourant()};
}

CleEtudiant TSvcWEtudiants::CreerEtudiantAvecIdentifiant(std::string nom, std::string prenom,
                                                         DateSvcW dateDeNaissance, std::string identifiant)
{
    VerifierNom(nom);
    VerifierPrenom(prenom);
    VerifierIdentifiant(identifiant);
    const CleEtudiant cle = CreerEtudiant(nom, prenom, dateDeNaissance);
    if (!TableEleve().AllerA(cle.Valeur) || !ModifierIdentifiantEleve(identifiant))
        LeverRefusModeleSvcW(CleCreationIdentifiantImpossible,
                             {identifiant, nom, prenom, TexteDate(dateDeNaissance.Valeur)});
    return cle;
}

CleEtudiant TSvcWEtudiants::AccederEtudiantParNomPrenomEtDateDeNaissance(std::string nom, std::string prenom,
                                                                         DateSvcW dateDeNaissance)
{
    VerifierNom(nom);
    VerifierPrenom(prenom);
    if (TableEleve().Existe()) {
        Ele().Nom.Affecter(nom);
        Ele().Prenom.Affecter(prenom);
        Ele().DateNaissance = dateDeNaissance.Valeur;
    }
    return {E().ChercherExact(IndexNomPrenomDate, Cle("Introuvable_SSS"),
                              {nom, prenom, TexteDate(dateDeNaissance.Valeur)})};
}

CleEtudiant TSvcWEtudiants::AccederEtudiantParIdentifiant(std::string identifiant)
{
    VerifierIdentifiant(identifiant);
    if (TableEleve().Existe())
        Ele().IdentifiantExterne.Affecter(identifiant);
    return {E().ChercherExact(IndexIdentifiant, CleIdentifiantIntrouvable, {identifiant})};
}

ClesRegroupement TSvcWEtudiants::RegroupementsEtudiant(CleEtudiant etudiant)
{
    E().VerifierCle(etudiant.Valeur);
    std::set<uint32_t> regroupements;
    ParcourirRessourcesDeEleve(etudiant.Valeur, [&] {
        const TypeRelationRessourceEleve r = RelationRessourceEleveCourant();
        ParcourirRegroupementsDeRessource(r.Genre, r.Ressource, [&] {
            regroupements.insert(RelationRessourceCourant().A);
            return false;
        });
        return false;
    });
    return {std::vector<uint32_t>(regroupements.begin(), regroupements.end())};
}

ClesDiplome TSvcWEtudiants::DiplomesEtudiant(CleEtudiant etudiant)
{
    E().VerifierCle(etudiant.Valeur);
    const std::set<uint32_t> d = RessourcesDeEleve(etudiant.Valeur, GenreDiplome);
    return {std::vector<uint32_t>(d.begin(), d.end())};
}

CleDiplome TSvcWEtudiants::DiplomeEtudiant(CleEtudiant etudiant)
{
    E().VerifierCle(etudiant.Valeur);
    const std::set<uint32_t> d = RessourcesDeEleve(etudiant.Valeur, GenreDiplome);
    if (d.size() > 1)
        LeverRefusModeleSvcW(Cle("EchecDiplomeEtudiant_D"), {etudiant.Valeur});
    return {d.empty() ? 0u : *d.begin()};
}

void TSvcWEtudiants::AjouterEtudiantAuDiplome(CleEtudiant etudiant, CleDiplome diplome)
{
    E().VerifierCle(etudiant.Valeur);
    DiplomesSvcW().VerifierCle(diplome.Valeur);
    if (RelationExiste(GenreDiplome, diplome.Valeur, etudiant.Valeur))
        return;
    if (!AjouterAuTableau(etudiant.Valeur, diplome.Valeur, &ModifierRessourceTableauEleves))
        LeverRefusModeleSvcW(Cle("EchecModificationDiplome_D"), {etudiant.Valeur});
}

void TSvcWEtudiants::ModifierDiplomeEtudiant(CleEtudiant etudiant, CleDiplome diplome)
{
    E().VerifierCle(etudiant.Valeur);
    DiplomesSvcW().VerifierCle(diplome.Valeur);
    const std::set<uint32_t> d = RessourcesDeEleve(etudiant.Valeur, GenreDiplome);
    if (d.size() > 1)
        LeverRefusModeleSvcW(Cle("EchecModificationDiplome_D"), {etudiant.Valeur});
    if (d.count(diplome.Valeur) != 0)
        return;
    TTableModele& t = TableRelationRessourceEleve();
    t.Empiler();
    try {
        if (!d.empty())
            EnleverEtudiantDuDiplome(etudiant, {*d.begin()});
        AjouterEtudiantAuDiplome(etudiant, diplome);
    } catch (...) {
        t.Depiler();
        throw;
    }
    t.Depiler();
}

void TSvcWEtudiants::EnleverEtudiantDuDiplome(CleEtudiant etudiant, CleDiplome diplome)
{
    E().VerifierCle(etudiant.Valeur);
    DiplomesSvcW().VerifierCle(diplome.Valeur);
    if (!Retirer(GenreDiplome, diplome.Valeur, etudiant.Valeur))
        LeverRefusModeleSvcW(Cle("EchecRetraitEtudiantDuDiplome_DD"), {etudiant.Valeur, diplome.Valeur});
}

ClesEtudiant TSvcWEtudiants::EtudiantsDiplome(CleDiplome diplome)
{
    DiplomesSvcW().VerifierCle(diplome.Valeur);
    return {ElevesDeRessource(GenreDiplome, diplome.Valeur)};
}

ClesTDOption TSvcWEtudiants::TDOptionsEtudiant(CleEtudiant etudiant)
{
    E().VerifierCle(etudiant.Valeur);
    std::set<uint32_t> r = RessourcesDeEleve(etudiant.Valeur, GenreTD);
    r.merge(RessourcesDeEleve(etudiant.Valeur, GenreOption));
    return {std::vector<uint32_t>(r.begin(), r.end())};
}

ClesEtudiant TSvcWEtudiants::EtudiantsTDOption(CleTDOption tdOption)
{
    VerifierCleTDOption(tdOption.Valeur);
    return {ElevesDeRessource(GenreRessource(tdOption.Valeur), tdOption.Valeur)};
}

void TSvcWEtudiants::AjouterEtudiantATDOption(CleEtudiant etudiant, CleTDOption tdOption)
{
    E().VerifierCle(etudiant.Valeur);
    VerifierCleTDOption(tdOption.Valeur);
    if (RelationExiste(GenreRessource(tdOption.Valeur), tdOption.Valeur, etudiant.Valeur))
        return;
    if (!AjouterAuTableau(etudiant.Valeur, tdOption.Valeur, &CreerRelationsRessourceEleveTableau))
        LeverRefusModeleSvcW(Cle("EchecAjoutEtudiantATDOption_DD"), {etudiant.Valeur, tdOption.Valeur});
}

void TSvcWEtudiants::EnleverEtudiantDeTDOption(CleEtudiant etudiant, CleTDOption tdOption)
{
    E().VerifierCle(etudiant.Valeur);
    VerifierCleTDOption(tdOption.Valeur);
    if (!Retirer(GenreRessource(tdOption.Valeur), tdOption.Valeur, etudiant.Valeur))
        LeverRefusModeleSvcW(Cle("EchecRetraitEtudiantDeTDOption_DD"), {etudiant.Valeur, tdOption.Valeur});
}

ClesCours TSvcWEtudiants::CoursEtudiant(CleEtudiant etudiant)
{
    E().VerifierCle(etudiant.Valeur);
    std::set<uint32_t> cours;
    for (uint32_t d : RessourcesDeEleve(etudiant.Valeur, GenreDiplome))
        for (uint32_t c : CoursDeRessourceSvcW(d))
            cours.insert(c);
    return {std::vector<uint32_t>(cours.begin(), cours.end())};
}

ClesCours TSvcWEtudiants::CoursEtudiantEntre2Dates(CleEtudiant etudiant, DateSvcW date1, DateSvcW date2)
{
    E().VerifierCle(etudiant.Valeur);
    std::set<uint32_t> cours;
    for (uint32_t d : RessourcesDeEleve(etudiant.Valeur, GenreDiplome))
        for (uint32_t c : CoursDeRessourceEntre2DatesSvcW(d, date1.Valeur, date2.Valeur))
            cours.insert(c);
    return {std::vector<uint32_t>(cours.begin(), cours.end())};
}

ClesEtudiant TSvcWEtudiants::EtudiantsCours(CleCours cours)
{
    VerifierCleCours(cours.Valeur);
    std::set<uint32_t> eleves;
    for (uint32_t r : RessourcesDuCoursSvcW(cours.Valeur, {GenreDiplome, GenreTD, GenreOption}))
        for (uint32_t e : ElevesDeRessource(GenreRessource(r), r))
            eleves.insert(e);
    return {std::vector<uint32_t>(eleves.begin(), eleves.end())};
}

void DeclarerOperationsEtudiants(TableOperationsSoap& table, size_t port)
{
    using T = TSvcWEtudiants;
    PortEntiteSvcW<TypeScalaireSoap::CleEtudiant> p(table, port, EtudiantsSvcW(),
                                                    {"Etudiant", "Etudiants", false, true});
    p.AvantChaqueAppel(&T::VerifierGestionEtudiants);
    p.InitialiseurTrois("Invalide"); // notes the three invalid-key templates
    // The message keys the rows below do not derive themselves.
    for (const char* cause :
         {"GestionDesactivee", "NomVide", "NomAvecEspaces", "NomTropLong_D", "PrenomAvecEspaces", "PrenomTropLong_D",
          "IdentifiantAvecEspaces", "IdentifiantTropLong_D", "EMailAvecEspaces", "EMailTropLong_D",
          "AdresseTropLong_D", "CodePostalTropLong_D", "TelephoneTropLong_D", "CursusTropLongue_D",
          "NumeroNationalTropLong_D", "VilleTropLongue_D", "NationaliteTropLongue_D", "ModaliteTropLongue_D",
          "NumeroNationalExisteDeja", "SexeMalforme", "EchecModificationProprietaireNonAdmin",
          "CreationImpossible_SSS", "Introuvable_SSS", "EchecCreationNationnalite_S", "EchecCreationModalite_S",
          "EchecDiplomeEtudiant_D", "EchecModificationDiplome_D", "EchecRetraitEtudiantDuDiplome_DD",
          "EchecAjoutEtudiantATDOption_DD", "EchecRetraitEtudiantDeTDOption_DD"})
        p.CleMessage(cause);
    for (const char* cle :
         {CleCreationIdentifiantImpossible, CleIdentifiantIntrouvable, "SupAffEleveF", "SupAffEleveM"})
        table.PortModifiable(port).ClesMessages.push_back(cle);

    using Texte = ModificateurSvcW<std::string, std::string>;
    using Reference = ModificateurSvcW<std::string, uint32_t>;
    const EntiteSvcW* e = &EtudiantsSvcW();
    p.Validite()
        .Filtres()
        .Compte()
        .Enumeration()
        .Operation("CreerEtudiant", {"ANom", "APrenom", "ADateDeNaissance"}, &T::CreerEtudiant)
        .Operation("CreerEtudiantAvecIdentifiant", {"ANom", "APrenom", "ADateDeNaissance", "AIdentifiant"},
                   &T::CreerEtudiantAvecIdentifiant)
        .Operation("AccederEtudiantParNomPrenomEtDateDeNaissance", {"ANom", "APrenom", "ADateDeNaissance"},
                   &T::AccederEtudiantParNomPrenomEtDateDeNaissance)
        .Operation("AccederEtudiantParIdentifiant", {"AIdentifiant"}, &T::AccederEtudiantParIdentifiant)
        .Suppression(true, Supprimer)
        .Champ({"Nom", "Noms"}, {}, Nom, Texte{PreparerNom, Nom, ModifierNom})
        .Champ({"Prenom", "Prenoms"}, {}, Prenom, Texte{PreparerPrenom, Prenom, ModifierPrenom})
        .Champ({"DateDeNaissance", "DatesDeNaissances"}, {}, DateDeNaissance,
               ModificateurSvcW<DateSvcW, double>{PreparerDate, DateActuelle, ModifierDate})
        .Champ({"Identifiant", "Identifiants"}, {}, Identifiant,
               Texte{PreparerIdentifiant, Identifiant, ModifierIdentifiant})
        .Champ({"EMail", "EMails", "EmailPrenom"}, {}, EMail, Texte{PreparerEMail, EMail, ModifierEMail})
        .Champ({"Sexe", "Sexes"}, {}, Sexe, ModificateurSvcW<std::string, int32_t>{PreparerSexe, SexeJamaisEgal,
                                                                                   ModifierSexe})
        .Champ({"NumeroNational", "NumerosNationaux"}, {}, NumeroNational,
               Texte{PreparerNumeroNational, NumeroNational, ModifierNumeroNational})
        .Champ({"NomJeuneFille", "NomsJeuneFille", "NomJF"}, {}, NomJeuneFille,
               Texte{PreparerNomJeuneFille, NomJeuneFille, ModifierNomJeuneFille})
        .Champ({"LieuDeNaissance", "LieuxDeNaissance", "Lieu", "AVille"}, {}, LieuDeNaissance,
               Reference{PreparerLieu, LieuActuel, ModifierLieu})
        .Champ({"Nationalite", "Nationalites"}, {}, Nationalite,
               Reference{PreparerNationalite, PaysActuel, ModifierNationalite})
        .Champ({"Adresse1", "Adresses1"}, {}, Adresse1, Texte{PreparerAdresse, Adresse1, ModifierAdresse1})
        .Champ({"Adresse2", "Adresses2"}, {}, Adresse2, Texte{PreparerAdresse, Adresse2, ModifierAdresse2})
        .Champ({"CodePostal", "CodesPostaux"}, {}, CodePostal,
               Texte{PreparerCodePostal, CodePostal, ModifierCodePostal})
        .Champ({"Ville", "Villes"}, {}, Ville, Reference{PreparerLieu, VilleActuelle, ModifierVille})
        .Champ({"TelephoneFixe", "TelephonesFixes"}, {}, TelephoneFixe,
               Texte{PreparerTelephone, TelephoneFixe, ModifierTelephoneFixe})
        .Champ({"TelephonePortable", "TelephonesPortables"}, {}, TelephonePortable,
               Texte{PreparerTelephone, TelephonePortable, ModifierTelephonePortable});
    // The repeater's reads are named apart from the rows' pattern.
    p.Fonction("LEtudiantEstRedoublant", {"AEtudiant"}, std::function<bool(CleEtudiant)>([e](CleEtudiant c) {
                   e->VerifierCle(c.Valeur);
                   return Redoublant();
               }));
    p.Setter({"Redoublant", "Redoublants"}, ModificateurSvcW<bool, bool>{PreparerRedoublant, Redoublant,
                                                                         ModifierRedoublant});
    p.Fonction("LeTableauDEtudiantsSontRedoublants", {"ATableau"},
               std::function<std::vector<bool>(ClesEtudiant)>(
                   [e](ClesEtudiant c) { return e->Lire<bool>(c.Valeurs, [] { return Redoublant(); }); }));
    p.Champ({"ModaliteDAdmission", "ModalitesDAdmission", "ModaliteAdmission", "AModalite"}, {}, Modalite,
            Reference{PreparerModalite, ModaliteActuelle, ModifierModalite})
        .Champ({"CursusAnterieur", "CursusAnterieur"}, {}, CursusAnterieur,
               Texte{PreparerCursus, CursusAnterieur, ModifierCursus})
        .Champ({"Proprietaire", "Proprietaires"}, {}, Proprietaire,
               Texte{PreparerProprietaire, Proprietaire, ModifierProprietaire})
        .Operation("RegroupementsEtudiant", {"AEtudiant"}, &T::RegroupementsEtudiant)
        .Operation("DiplomesEtudiant", {"AEtudiant"}, &T::DiplomesEtudiant)
        .Operation("DiplomeEtudiant", {"AEtudiant"}, &T::DiplomeEtudiant)
        .Operation("AjouterEtudiantAuDiplome", {"AEtudiant", "ADiplome"}, &T::AjouterEtudiantAuDiplome)
        .Operation("ModifierDiplomeEtudiant", {"AEtudiant", "ADiplome"}, &T::ModifierDiplomeEtudiant)
        .Operation("EnleverEtudiantDuDiplome", {"AEtudiant", "ADiplome"}, &T::EnleverEtudiantDuDiplome)
        .Operation("EtudiantsDiplome", {"ADiplome"}, &T::EtudiantsDiplome)
        .Operation("TDOptionsEtudiant", {"AEtudiant"}, &T::TDOptionsEtudiant)
        .Operation("EtudiantsTDOption", {"ATDOption"}, &T::EtudiantsTDOption)
        .Operation("AjouterEtudiantATDOption", {"AEtudiant", "ATDOption"}, &T::AjouterEtudiantATDOption)
        .Operation("EnleverEtudiantDeTDOption", {"AEtudiant", "ATDOption"}, &T::EnleverEtudiantDeTDOption)
        .Operation("CoursEtudiant", {"AEtudiant"}, &T::CoursEtudiant)
        .Operation("CoursEtudiantEntre2Dates", {"AEtudiant", "ADate1", "ADate2"}, &T::CoursEtudiantEntre2Dates)
        .Operation("EtudiantsCours", {"ACours"}, &T::EtudiantsCours)
        .Extraction(Extrait, Extraire)
        .Tris({{"Cle", 0}, {"NomPrenomEtDateDeNaissance", IndexNomPrenomDate}, {"Identifiant", IndexIdentifiant}});
}
