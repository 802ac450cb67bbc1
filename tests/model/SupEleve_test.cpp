/*
 * Exercises the student table and the relations between students and resources: reading five
 * network layouts, creating, changing, counting and deleting. Without fake services the operations
 * change the tables directly. With a TServicesFactices alive they produce requests, which are
 * compared byte by byte, and its prepared answers stand for the server. Most functions act on the
 * current record of their table, so tests select a record first. Records refer to each other by
 * local number, while the network uses identifiers, and the tests give records identifiers
 * wherever the two must be translated.
 */
#include "model/tables/SupEleve.h"

#include "BaseEleves.h"

#include "model/tables/SupLieu.h"
#include "model/tables/SupModaliteAdmission.h"
#include "model/tables/SupPays.h"

#include "model/tables/SupRelationRessource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// IdLieu serves for both the town and the birthplace, so both fields must resolve to the same
// local place.
constexpr int32_t IdLieu = 36, IdPays = 66, IdModalite = 61;

// Where a layout puts each field (-1: absent), as the data server writes it.
struct Disposition {
    // Offsets count bytes from the start of the record. A text takes its capacity plus one length
    // byte: in the first layout the name starts at 4 with 25 characters, so the first name starts
    // at 30.
    int32_t taille, identifiant, nom, nomJF, prenom, adresse1, adresse2, codePostal, ville, fixe, portable, national,
        date, lieu, pays, sexe, redoublant, cursus, modalite, email, porte, valeur, proprietaire;
};
constexpr Disposition D184{184, -1, 4, -1, 30, -1, -1, -1, -1, -1, -1, 56, 80, 88, 92, 96, 104, -1, -1, 105, -1, 166, 179};
constexpr Disposition D448{448, -1, 4, 30, 56, 84, 145, 206, 212, 216, 237, 258, 280, 288, 292, 296, 304, 305, -1, 366, -1, 427, 440};
// The admission mode enters here as four bytes at 368, which moves the e-mail from 366 to 372 and
// the fields after it by six.
constexpr Disposition D456{456, -1, 4, 30, 56, 84, 145, 206, 212, 216, 237, 258, 280, 288, 292, 296, 304, 305, 368, 372, -1, 433, 446};
constexpr Disposition D536a{536, 4, 85, 111, 137, 164, 225, 286, 292, 296, 317, 338, 360, 368, 372, 376, 384, 385, 448, 452, -1, 513, 526};
// Same size as the layout above: the flag at 513 only pushes the last two fields on by one byte.
// Length cannot tell the two apart, so the version has to.
constexpr Disposition D536{536, 4, 85, 111, 137, 164, 225, 286, 292, 296, 317, 338, 360, 368, 372, 376, 384, 385, 448, 452, 513, 514, 527};

// One student written in a layout: every field the layout has.
std::vector<uint8_t> Reseau(const Disposition& d)
{
    // The buffer starts at zero, so gaps between fields and anything a layout lacks read as zero
    // bytes.
    std::vector<uint8_t> r(static_cast<std::size_t>(d.taille), 0);
    const auto texte = [&](int32_t at, const std::string& t, int capacite) {
        if (at < 0)
            return;
        const auto c = ChaineCourte(t, capacite);
        std::memcpy(r.data() + at, c.data(), c.size());
    };
    const auto i32 = [&](int32_t at, int32_t v) {
        if (at >= 0)
            PoserI32(r.data() + at, v);
    };
    // This number exceeds 2147483647, the largest signed 32-bit value, so reading it through a
    // signed type would fail the test.
    PoserU32(r.data(), 4000000001u);
    texte(d.identifiant, "EXT-17", 80);
    texte(d.nom, "DUPONT", 25);
    texte(d.nomJF, "MARTIN", 25);
    texte(d.prenom, "Lea", 25);
    texte(d.adresse1, "3 rue des Lilas", 60);
    texte(d.adresse2, "Bat. B", 60);
    texte(d.codePostal, "74000", 5);
    i32(d.ville, IdLieu);
    texte(d.fixe, "0450000000", 20);
    texte(d.portable, "0600000000", 20);
    texte(d.national, "1234567890123", 16);
    // The date, sex, repeater flag and coded value are written without testing for -1, because all
    // five layouts have them. A new layout lacking one needs a guard here, or the write falls
    // outside the buffer.
    PoserR64(r.data() + d.date, 37000.5);
    i32(d.lieu, IdLieu);
    i32(d.pays, IdPays);
    r[static_cast<std::size_t>(d.sexe)] = 1;
    r[static_cast<std::size_t>(d.redoublant)] = 1;
    texte(d.cursus, "Seconde", 60);
    i32(d.modalite, IdModalite);
    texte(d.email, "lea@ecole.fr", 60);
    // Written as 0 on purpose: a record without this flag gets 1, so the two cases can be told
    // apart after loading.
    if (d.porte >= 0)
        r[static_cast<std::size_t>(d.porte)] = 0;
    // This field is 13 raw characters without a length byte, which is why the owner follows
    // exactly 13 bytes later, for example at 179 after 166.
    std::memcpy(r.data() + d.valeur, "0123456789ABC", 13);
    texte(d.proprietaire, "ABC", 3);
    return r;
}

const TypeEleve& E(const void* p)
{
    return *static_cast<const TypeEleve*>(p);
}

class EleveTest : public BaseEleves {
protected:
    void SetUp() override
    {
        BaseEleves::SetUp();
        // These three records must exist before students are loaded, because the identifiers in
        // the network record are turned into their local numbers.
        lieu = Inserer(TableLieu(), IdLieu);
        pays = Inserer(TablePays(), IdPays);
        modalite = Inserer(TableModaliteAdmission(), IdModalite);
    }
    static uint32_t Inserer(TTableModele& t, int32_t id)
    {
        t.Initialiser();
        // The identifier is written at the very start of the work record, so this helper fits only
        // tables whose record begins with it. The other fields keep what Initialiser gives them.
        PoserI32(t.Travail(), id);
        EXPECT_TRUE(XiInserer(t.Handle()));
        return t.NumeroCourant();
    }
    static void Inscrire(uint32_t eleve, uint32_t ressource)
    {
        TypeEnsembleTrie e{};
        EnsembleInitialiser(e);
        EnsembleAjouter(eleve, e);
        // The creation function takes a set of students even for one, and the set has to be
        // emptied afterwards to release what it holds.
        EXPECT_TRUE(CreerRelationsRessourceEleveTableau(e, ressource));
        EnsembleVider(e);
    }
    static std::vector<uint32_t> RessourcesDe(uint32_t eleve)
    {
        std::vector<uint32_t> v;
        // The walk makes each resource current before calling back, so its number is read from the
        // table. The comma expression then returns false, which lets the walk go on. The order of
        // v is that of the walk.
        ParcourirRessourcesDeEleve(eleve, [&] { return v.push_back(TableRessource().NumeroCourant()), false; });
        return v;
    }
    uint32_t lieu = 0, pays = 0, modalite = 0;
};

} // namespace

TEST_F(EleveTest, EveryLayoutLoadsAndOlderOnesLeaveTheirMissingFieldsEmpty)
{
    struct Cas {
        TypeVersion version;
        const Disposition& d;
    };
    const Cas cas[] = {{Version(4, 0, 0), D184}, {Version(4, 0, 5), D448}, {Version(4, 0, 8), D456},
                       {Version(5, 0, 8), D536a}, {Version(6, 0, 7), D536}};
    std::vector<TCasDisposition> dispositions;
    for (const auto& c : cas) {
        const Disposition& d = c.d;
        // d is captured by reference although it is declared inside the loop. That holds because
        // it refers to one of the layout constants, which outlive the checkers run by
        // VerifierDispositions.
        dispositions.push_back({c.version, d.taille, Reseau(d), [&d, this](const void* p) {
                                    const TypeEleve& e = E(p);
                                    EXPECT_EQ(e.Numero, 4000000001u);
                                    EXPECT_EQ(e.Nom.Texte(), "DUPONT");
                                    EXPECT_EQ(e.Prenom.Texte(), "Lea");
                                    EXPECT_EQ(e.NumeroNational.Texte(), "1234567890123");
                                    EXPECT_EQ(e.DateNaissance, 37000.5);
                                    // The record carried identifier 36, but the field holds the
                                    // local number of the place: loading has translated it.
                                    EXPECT_EQ(e.LieuNaissance, lieu);
                                    EXPECT_EQ(e.Pays, pays);
                                    EXPECT_EQ(e.Sexe, 1);
                                    EXPECT_EQ(e.Redoublant, 1);
                                    EXPECT_EQ(e.EMail.Texte(), "lea@ecole.fr");
                                    EXPECT_EQ(e.ValeurCodee.Texte(), "0123456789ABC");
                                    EXPECT_EQ(e.Proprietaire.Texte(), "ABC");
                                    // The layouts have no place for these two flags, so their
                                    // values come from loading itself: not extracted, but
                                    // selected.
                                    EXPECT_EQ(e.Extrait, 0);
                                    EXPECT_EQ(e.Selection, 1);
                                    // Present from 448 bytes on.
                                    const bool complet = d.taille > 184;
                                    EXPECT_EQ(e.NomJF.Texte(), complet ? "MARTIN" : "");
                                    EXPECT_EQ(e.Adresse1.Texte(), complet ? "3 rue des Lilas" : "");
                                    EXPECT_EQ(e.Adresse2.Texte(), complet ? "Bat. B" : "");
                                    EXPECT_EQ(e.CodePostal.Texte(), complet ? "74000" : "");
                                    EXPECT_EQ(e.Ville, complet ? lieu : 0u);
                                    EXPECT_EQ(e.TelFixe.Texte(), complet ? "0450000000" : "");
                                    EXPECT_EQ(e.TelPortable.Texte(), complet ? "0600000000" : "");
                                    EXPECT_EQ(e.Cursus.Texte(), complet ? "Seconde" : "");
                                    EXPECT_EQ(e.ModaliteAdmission, d.modalite >= 0 ? modalite : 0u);
                                    EXPECT_EQ(e.IdentifiantExterne.Texte(), d.identifiant >= 0 ? "EXT-17" : "");
                                    EXPECT_EQ(e.Porte, d.porte >= 0 ? 0 : 1) << "carried flag 1 when absent";
                                }});
    }
    VerifierDispositions(TableEleve(), dispositions);
    EXPECT_EQ(DernierNumeroEleve(), 4000000001u) << "raised by the numbers read";
}

TEST_F(EleveTest, ADuplicateIsRefusedWithoutAdvancingTheNumber)
{
    {
        TServicesFactices s;
        // The prepared answer reports success with identifier 536. The result of the creation is
        // discarded because this block only examines the request.
        s.Reponses.push_back({true, Entier32(536), [] {}});
        static_cast<void>(CreerEleve("Un nom de famille de plus de 25", "Paul", 36526.25));
        // The name is cut to its first 25 characters, which end at "plus". Two names of 26 bytes
        // make 52, and four zero bytes bring the date to offset 56, a multiple of eight.
        VerifierRequete(s, CM_CREER_ELEVE, 0,
                        ChaineCourte("Un nom de famille de plus", 25) + ChaineCourte("Paul", 25) + Octets({0, 0, 0, 0}) +
                            Reel64(36526.25));
        EXPECT_EQ(s.Requetes.back().TailleReponse, 4u);
    }
    // The fake services are gone here, so the student is created directly in the table and takes
    // number 1.
    const uint32_t a = Eleve("DURAND", "Paul", 36526.0);
    EXPECT_EQ(EleveCourant().Numero, 1u);
    EXPECT_EQ(EleveCourant().Extrait, 1);
    EXPECT_EQ(EleveCourant().Porte, 1);
    EXPECT_EQ(EleveCourant().Proprietaire.Texte(), CODE_SUPERVISEUR);
    EXPECT_FALSE(CreerEleve("durand", "PAUL", 36526.0)) << "the same name, first name and birth date";
    // The comparison ignores case, so the second creation is refused. It uses up no number either:
    // the next student accepted gets 2.
    EXPECT_EQ(DernierNumeroEleve(), 1u);
    Eleve("DURAND", "Paul", 36527.0);
    EXPECT_EQ(EleveCourant().Numero, 2u);
    ASSERT_TRUE(SelectionnerEleveParNomPrenomDate("Durand", "paul", 36526.0));
    EXPECT_EQ(TableEleve().NumeroCourant(), a);
    // The current student is the first one. Moving its date to 36527 would make it equal to number
    // 2 in name, first name and birth date.
    EXPECT_FALSE(ModifierDateNaissanceEleve(36527.0)) << "a change that collides";
    BaseUtilisateurs().CodeUtilisateurConnecte = "XYZ";
    EXPECT_FALSE(CreerEleve("SANS", "Droit", 1.0)) << "an unknown user has no creation right";
}

TEST_F(EleveTest, SettersSendTheFieldAndCheckTheirValues)
{
    const uint32_t a = Eleve("DURAND");
    Eleve("MARTIN");
    ASSERT_TRUE(TableEleve().AllerA(a));
    // Requests name the student by identifier, not by local number, so the student needs one
    // before any setter is tried with the fake services.
    DonnerIdentifiant(TableEleve(), a, 1072);
    {
        TServicesFactices s;
        struct Cas {
            std::function<bool()> modifier;
            uint32_t code;
            std::vector<uint8_t> donnees;
        };
        const Cas cas[] = {
            {[] { return ModifierNomEleve("LEGRAND"); }, CM_MODIFIER_NOM_ELEVE, ChaineCourte("LEGRAND", 25)},
            {[] { return ModifierCodePostalEleve("740001"); }, CM_MODIFIER_CODEPOSTAL_ELEVE, ChaineCourte("74000", 5)},
            {[&] { return ModifierPaysEleve(pays); }, CM_MODIFIER_PAYS_ELEVE, Entier32(IdPays)},
            {[] { return ModifierVilleEleve(0); }, CM_MODIFIER_VILLE_ELEVE, Entier32(0)},
            {[] { return ModifierSexeEleve(1); }, CM_MODIFIER_SEXE_ELEVE, Octets({1})},
            {[] { return ModifierProprietaireEleve("abc"); }, CM_MODIFIER_PROPRIETAIRE_ELEVE, ChaineCourte("abc", 3)},
        };
        for (const auto& c : cas) {
            SCOPED_TRACE(c.code);
            EXPECT_TRUE(c.modifier());
            VerifierRequete(s, c.code, 1072, c.donnees);
        }
        const auto n = s.Requetes.size();
        EXPECT_FALSE(ModifierLieuNaissanceEleve(77)) << "no such place";
        EXPECT_EQ(s.Requetes.size(), n) << "nothing sent";
    }
    EXPECT_TRUE(ModifierProprietaireEleve("abc"));
    // The request above carried the owner as typed, whereas the direct change stores it in
    // capitals.
    EXPECT_EQ(EleveCourant().Proprietaire.Texte(), "ABC");
    EXPECT_TRUE(ModifierIdentifiantEleve("E-1"));
    EXPECT_FALSE(ModifierIdentifiantEleve("e-1")) << "the student's own identifier too";
    // Clearing the identifier frees it. Without this step the next line would be refused, since
    // the uniqueness check also counts the student's own value.
    EXPECT_TRUE(ModifierIdentifiantEleve(""));
    EXPECT_TRUE(ModifierIdentifiantEleve("E-1"));
    EXPECT_FALSE(ModifierNomEleve("MARTIN") && ModifierPrenomEleve("Jean")) << "index 2 refuses the duplicate";
}

TEST_F(EleveTest, CountsByFlags)
{
    const uint32_t a = Eleve("A");
    const uint32_t b = Eleve("B");
    Eleve("C");
    TableEleve().AllerA(a);
    ExtraireEleve(0);
    // Level 0 counts everyone, 1 the selected, 2 those both selected and extracted, and 3 nobody
    // here. A is no longer extracted, so level 2 drops to two.
    EXPECT_EQ(NombreEleves(0), 3u);
    EXPECT_EQ(NombreEleves(1), 3u);
    EXPECT_EQ(NombreEleves(2), 2u);
    EXPECT_EQ(NombreEleves(3), 0u);
    TableEleve().AllerA(b);
    EleveCourant().Selection = 0;
    // The flag was changed in the work record only, and this call stores it. B then leaves level
    // 1, which keeps A and C, and level 2, which keeps C alone.
    XiModifier(TableEleve().Handle());
    EXPECT_EQ(NombreEleves(1), 2u);
    EXPECT_EQ(NombreEleves(2), 1u);
}

// D1 divided by P1 (TD1) and P2 (TD2 and an option), D2 with TD3.
class InscriptionTest : public EleveTest {
protected:
    void SetUp() override
    {
        EleveTest::SetUp();
        d1 = Ressource(GenreDiplome, "D1");
        d2 = Ressource(GenreDiplome, "D2");
        // The partition numbers are kept because a TD or an option is attached to its partition
        // when it is created. Groups of D1 thus fall under P1 or P2.
        const uint32_t p1 = Partition(d1, "P1");
        const uint32_t p2 = Partition(d1, "P2");
        td1 = Ressource(GenreTD, "TD1", p1);
        td2 = Ressource(GenreTD, "TD2", p2);
        opt = Ressource(GenreOption, "OPT", p2);
        td3 = Ressource(GenreTD, "TD3", Partition(d2, "P3"));
    }
    uint32_t d1 = 0, d2 = 0, td1 = 0, td2 = 0, opt = 0, td3 = 0;
};

TEST_F(InscriptionTest, RemovingAStudentFromADiplomaRemovesItsGroupsThere)
{
    const uint32_t s = Eleve("SIMON");
    const uint32_t t = Eleve("THOMAS");
    for (uint32_t r : {d1, td1, opt, d2, td3})
        Inscrire(s, r);
    Inscrire(t, d1);
    // The computed headcount follows each enrolment: D1 has both students, TD1 only SIMON.
    EXPECT_EQ(LireRessource(d1).EffectifCalcule, 2);
    EXPECT_EQ(LireRessource(td1).EffectifCalcule, 1);
    EXPECT_EQ(NombreDiplomesDeEleve(s), 2u);
    ASSERT_TRUE(SelectionnerRelationRessourceEleve(GenreDiplome, d1, s));
    // The removal works on current records, so both the relation and its resource are positioned
    // before the call.
    ASSERT_TRUE(TableRessource().AllerA(d1));
    EXPECT_TRUE(SupprimerRelationRessourceEleve(0, 0));
    EXPECT_EQ(RessourcesDe(s), (std::vector<uint32_t>{d2, td3})) << "D1's TD and option went with it";
    EXPECT_EQ(LireRessource(d1).EffectifCalcule, 1) << "one less";
    EXPECT_EQ(LireRessource(opt).EffectifCalcule, 0);
    EXPECT_TRUE(EleveRelieARessource(t, d1));
    EXPECT_FALSE(EleveRelieARessource(s, d1));
    // Deleting the student takes every relation left.
    ASSERT_TRUE(TableEleve().AllerA(s));
    EXPECT_TRUE(SupprimerEleve(0));
    EXPECT_FALSE(EleveExiste(s));
    // Six relations were made. Leaving D1 took three, deleting the student took the two with D2
    // and TD3, and the one between THOMAS and D1 remains.
    EXPECT_EQ(TableRelationRessourceEleve().Nombre(), 1u);
    EXPECT_EQ(LireRessource(d2).EffectifCalcule, 0);
}

TEST_F(InscriptionTest, AResourceRelationCountsTheStudentsOfItsMember)
{
    const uint32_t s = Eleve("SIMON");
    const uint32_t t = Eleve("THOMAS");
    Inscrire(s, td1);
    Inscrire(t, td1);
    // A TD made here comes with its diploma's relation: it goes first, to
    // be made again below.
    if (RelationRessourceExiste(d1, td1)) {
        ASSERT_TRUE(SupprimerRelationRessourceCourante());
    }
    ASSERT_TRUE(TableRessource().AllerA(td1));
    // A false headcount is planted so that reading 2 afterwards proves a recount. A count that was
    // merely left alone would still show 9.
    RessourceCourant().EffectifCalcule = 9;
    ASSERT_TRUE(XiModifier(TableRessource().Handle()));
    // Made or removed, the relation (D1, TD1) gives TD1 the count of its
    // students.
    ASSERT_TRUE(CreerRelationRessource(d1, td1));
    // The number is kept because the deletion below acts on the current relation, which is
    // positioned again explicitly after the other tables have been used.
    const uint32_t relation = TableRelationRessource().NumeroCourant();
    EXPECT_EQ(LireRessource(td1).EffectifCalcule, 2);
    ASSERT_TRUE(TableRessource().AllerA(td1));
    RessourceCourant().EffectifCalcule = 9;
    ASSERT_TRUE(XiModifier(TableRessource().Handle()));
    ASSERT_TRUE(TableRelationRessource().AllerA(relation));
    static_cast<void>(SupprimerRelationRessource());
    EXPECT_EQ(LireRessource(td1).EffectifCalcule, 2);
}

TEST_F(InscriptionTest, JoiningASecondPartitionLinksItsGroupsAndLeavingMakesTheLinkOptional)
{
    const uint32_t s = Eleve("SIMON");
    Inscrire(s, d1);
    Inscrire(s, td1);
    EXPECT_EQ(TableLiensPartie().Nombre(), 0u);
    // TD1 belongs to P1 and TD2 to P2. Sharing one student across two partitions of the same
    // diploma is what creates the link, as the count of zero just above shows.
    Inscrire(s, td2);
    uint8_t obligatoire = 0;
    ASSERT_TRUE(LireLienPartie(td1, td2, obligatoire)) << "the student's TD of both partitions are linked";
    EXPECT_EQ(obligatoire, 1);
    ASSERT_TRUE(SelectionnerRelationRessourceEleve(GenreTD, td2, s));
    ASSERT_TRUE(TableRessource().AllerA(td2));
    EXPECT_TRUE(SupprimerRelationRessourceEleve(0, 0));
    ASSERT_TRUE(LireLienPartie(td1, td2, obligatoire)) << "kept, no student shares them now";
    // The variable still holds 1 from the first reading, so 0 here shows that the stored link
    // itself was changed.
    EXPECT_EQ(obligatoire, 0);
}

TEST_F(InscriptionTest, ClientModeSendsTheSetAndKeepsWhatTheAnswerNames)
{
    const uint32_t a = Eleve("A");
    const uint32_t b = Eleve("B");
    // The identifiers differ from the local numbers, so a request or an answer that mixed up the
    // two would not match.
    DonnerIdentifiant(TableEleve(), a, 536);
    DonnerIdentifiant(TableEleve(), b, 1072);
    DonnerIdentifiant(TableRessource(), td1, 5600);
    TypeEnsembleTrie e{};
    EnsembleInitialiser(e);
    EnsembleAjouter(a, e);
    EnsembleAjouter(b, e);
    {
        TServicesFactices s;
        // The answer names one student, 1072, although two were sent. The set passed in is an
        // output as well: it shrinks to the students the server confirms, leaving B alone.
        s.Reponses.push_back({true, Entier32(1) + Entier32(1072), {}});
        EXPECT_TRUE(CreerRelationsRessourceEleveTableau(e, td1));
        VerifierRequete(s, CM_CREER_RELATIONRESSOURCEELEVE_DU_TABLEAU_ELEVES, 0,
                        Entier32(5600) + Entier32(0) + Entier32(2) + Entier32(536) + Entier32(1072));
        ASSERT_EQ(e.Nombre, 1);
        EXPECT_EQ(e[1], b) << "the student the answer names";
        // This selection takes the identifier, while the set above holds local numbers. The
        // deletion request then carries 1072 and a single data byte.
        ASSERT_TRUE(SelectionnerEleve(1072));
        EXPECT_TRUE(SupprimerEleve(1));
        VerifierRequete(s, CM_SUPPRIMER_ELEVE, 1072, {1});
    }
    EnsembleVider(e);
}

TEST_F(EleveTest, CommonUnitChecks)
{
    // This structure feeds the checks shared by all tables: how to create a record, the request
    // expected for it, the identifier to use, and how to request the defaults.
    TCasUnite c;
    c.Creer = [] { return CreerEleve("ROUX", "Jade", 38000.0); };
    c.CodeCreation = CM_CREER_ELEVE;
    c.Requete = ChaineCourte("ROUX", 25) + ChaineCourte("Jade", 25) + Octets({0, 0, 0, 0}) + Reel64(38000.0);
    c.Identifiant = 1072;
    // Plays the part of the server's delivery: it inserts the created student with its identifier,
    // using the same name, first name and date as the creation above.
    c.Recevoir = [](int32_t id) {
        InitialiserEleve();
        EleveCourant().Identifiant = id;
        EleveCourant().Nom.Affecter("ROUX");
        EleveCourant().Prenom.Affecter("Jade");
        EleveCourant().DateNaissance = 38000.0;
        ASSERT_TRUE(XiInserer(TableEleve().Handle()));
    };
    c.Defauts = [] { CreerElevesParDefaut(); };
    c.CodeDefauts = CM_CREER_ELEVES_PAR_DEFAUT;
    VerifierUnite(TableEleve(), c);
    // The relations' defaults are the server's alone too.
    TServicesFactices s;
    CreerRelationsRessourceEleveParDefaut();
    VerifierRequete(s, CM_CREER_RELATIONSRESSOURCEELEVE_PAR_DEFAUT, 0, {});
}

TEST_F(InscriptionTest, RelationRecordsNameTheirKindResourceAndStudent)
{
    const uint32_t s = Eleve("SIMON");
    // The record refers to both ends by identifier, so both must be assigned before the layout is
    // read, or the local numbers could not be found.
    DonnerIdentifiant(TableEleve(), s, 536);
    DonnerIdentifiant(TableRessource(), td1, 1680);
    VerifierDispositions(TableRelationRessourceEleve(),
                         {{Version(6, 0, 7), 12, Octets({3, 0, 0, 0}) + Entier32(1680) + Entier32(536),
                           [&](const void* p) {
                               const auto& r = *static_cast<const TypeRelationRessourceEleve*>(p);
                               EXPECT_EQ(r.Genre, GenreTD);
                               EXPECT_EQ(r.Ressource, td1);
                               EXPECT_EQ(r.Eleve, s);
                           }}});
    struct Cas {
        const char* quoi;
        std::vector<uint8_t> reseau;
    };
    // Each case spoils a single field: 1680 names a real resource in both, 536 is the only student
    // known, and kind 3 is valid. A refusal can thus be traced to the field under test.
    const Cas refus[] = {
        {"a kind outside 2..4", Octets({5, 0, 0, 0}) + Entier32(1680) + Entier32(536)},
        {"an unknown student", Octets({3, 0, 0, 0}) + Entier32(1680) + Entier32(1072)},
    };
    for (const auto& c : refus) {
        SCOPED_TRACE(c.quoi);
        // Twelve bytes of 0xFF, the length of one record, come first, and the record to be refused
        // follows them.
        std::vector<uint8_t> image(12, 0xFF);
        image.insert(image.end(), c.reseau.begin(), c.reseau.end());
        // The table is created anew for each case, so nothing read by the previous one can affect
        // the outcome.
        TableRelationRessourceEleve().CreerTable();
        std::string erreur;
        EXPECT_FALSE(TableRelationRessourceEleve().LireImage(image, erreur));
    }
}

TEST_F(InscriptionTest, ADeletedResourceTakesItsStudentRelations)
{
    const uint32_t s = Eleve("SIMON");
    const uint32_t t = Eleve("THOMAS");
    for (uint32_t r : {d1, td1, opt})
        Inscrire(s, r);
    for (uint32_t r : {d2, td3})
        Inscrire(t, r);
    // Deleting a single TD removes just the relations with that TD: THOMAS stays enrolled in D2.
    ASSERT_TRUE(SupprimerRessourceNumero(td3));
    EXPECT_EQ(RessourcesDe(t), (std::vector<uint32_t>{d2}));
    EXPECT_EQ(RessourcesDe(s), (std::vector<uint32_t>{d1, td1, opt})) << "another student's stay";
    ASSERT_TRUE(SupprimerRessourceNumero(d1));
    // A diploma takes more with it: the relations with TD1 and OPT go as well. Of the five made,
    // only the one between THOMAS and D2 is left, hence the count of one below.
    EXPECT_TRUE(RessourcesDe(s).empty()) << "the diploma's relation with those of its groups";
    EXPECT_EQ(TableRelationRessourceEleve().Nombre(), 1u);
    // TD3 was deleted earlier in this test, so its number no longer names a resource and the call
    // answers false.
    EXPECT_FALSE(SupprimerRelationsElevesDeRessource(td3)) << "no such resource";
}
