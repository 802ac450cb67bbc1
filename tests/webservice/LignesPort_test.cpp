/*
 * Declares a test port through the rows of PortEntiteSvcW, then checks the operations, message
 * keys and type conversions they produce and runs the operations against a small table. A call is
 * looked up by name in ops, and its Gestionnaire leads through the entity to the free functions
 * below, which act on the current record. Those functions reach the table through globals that
 * SetUp fills and TearDown clears. The last two tests turn to the program's own operation table
 * and check its message texts and golden listings.
 */
#include "webservice/LignesPort.h"

#include "localisation/Traduction.h"
#include "webservice/PortsSvcW.h"
#include "webservice/Soap.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// A small entity: record 1 is the empty placeholder; index 1 orders by code.
struct ArticleLignesPort {
    uint32_t Id;
    TypeChaineCourte<16> Code;
    uint8_t Extrait;
};

// Borrowed from the fixture, which owns the table. The rows receive plain functions, which cannot
// capture the fixture, hence globals.
XiTable<ArticleLignesPort>* gTable = nullptr;
TypeHandleXi gHandle = nullptr;
// Counts the calls that reach ModifierCode, refused ones included.
int gModifications = 0;
bool gRefuser = false;

// Reads whichever record is current, so the table must already be on the wanted key.
std::string CodeCourant() { return std::string(gTable->travail().Code.Texte()); }
std::string CodeAvecSuffixe(std::string suffixe) { return CodeCourant() + suffixe; }
std::string PreparerCode(const std::string& v)
{
    // Throws ERemotableException for an unacceptable text, so a bad value stops here and
    // ModifierCode is not called.
    VerifierChampTexteSvcW("Essai", {"Code", 16, true}, v);
    return v;
}
bool ModifierCode(const std::string& v)
{
    // Counted before the refusal, so a test can tell a model that refused from one that was never
    // called.
    ++gModifications;
    if (gRefuser)
        return false;
    // The change is made in the work record first; XiModifier then stores it.
    gTable->travail().Code.Affecter(v);
    return XiModifier(gHandle);
}
bool Extrait() { return gTable->travail().Extrait != 0; }
void Extraire(bool oui)
{
    // Acts on the current record, as ModifierCode does, so the key must be positioned beforehand.
    gTable->travail().Extrait = oui;
    XiModifier(gHandle);
}
void SupprimerTous(TypeEnsembleTrie& cles)
{
    // Deletes the even keys, leaves the others in the set.
    std::vector<uint32_t> vus(cles.Valeurs, cles.Valeurs + cles.Nombre);
    // Walks a copy because EnsembleRetirer changes the set during the loop. A key leaves the set
    // only once its record is found and deleted, so what remains is what gets refused: from 2 and
    // 3, key 3 stays.
    for (uint32_t cle : vus)
        if (cle % 2 == 0 && XiAllerA(gHandle, cle) && XiSupprimer(gHandle))
            EnsembleRetirer(cle, cles);
}

// Every wire type in and out.
std::string Tout(std::string s, bool b, uint32_t n, CleMatiere m, ClesCours c, DureeSvcW d, DateSvcW j,
                 DateHeureSvcW h, SemaineSvcW w, PlacementSeancesSvcW p, std::vector<std::string> ts,
                 std::vector<bool> tb, std::vector<uint32_t> tn, std::vector<DureeSvcW> td)
{
    // Scalars show their value and arrays only their size, so one string reveals an argument lost,
    // swapped or badly converted.
    return s + (b ? "1" : "0") + IntToStr(n) + IntToStr(m.Valeur) + IntToStr(static_cast<long long>(c.Valeurs.size())) +
           FloatToStr(d.Valeur + j.Valeur + h.Valeur) + IntToStr(w.Valeur + p.Valeur) +
           IntToStr(static_cast<long long>(ts.size() + tb.size() + tn.size() + td.size()));
}
// Covers a routine without parameters whose result is an array of wrapped values.
std::vector<DureeSvcW> Durees() { return {{1.5}, {2}}; }

class LignesPort : public ::testing::Test {
protected:
    void SetUp() override
    {
        table = std::make_unique<XiTable<ArticleLignesPort>>(0, 1);
        table->definirIndex(1, 1, false);
        table->definirSegment(1, 1, &ArticleLignesPort::Code, ComparerChainesCourtes);
        // The records take numbers 1 to 5 in this order, so DELTA is 2, ALPHA 3, CHARLIE 4 and
        // BRAVO 5.
        for (const char* code : {"", "DELTA", "ALPHA", "CHARLIE", "BRAVO"}) {
            table->travail() = ArticleLignesPort{};
            table->travail().Code.Affecter(code);
            ASSERT_TRUE(XiInserer(table->handle()));
        }
        gTable = table.get();
        gHandle = table->handle();
        gModifications = 0;
        gRefuser = false;
        // The first port added gets index 0, used below, and its Mot becomes part of the message
        // keys, as in SupSvcWEssaiCodeVide.
        PortSoap port;
        port.Mot = "Essai";
        port.Namespace = "urn:essai";
        ops.AjouterPort(port);
        // The entity and the rows need each other: p is built on the entity, while the entity's
        // refusal templates come from p. It therefore starts with no templates and is then
        // assigned in place, so that the object p was given remains the same one.
        entite = std::make_unique<EntiteSvcW>(
            &gHandle, [](uint32_t cle) { return cle != 1 && XiAllerA(gHandle, cle); }, nullptr);
        PortEntiteSvcW<TypeScalaireSoap::CleMatiere> p(ops, 0, *entite, {"Matiere", "Matieres", true});
        *entite = EntiteSvcW(&gHandle, [](uint32_t cle) { return cle != 1 && XiAllerA(gHandle, cle); },
                             p.InitialiseurTrois("Invalide"));
        // Keeps the placeholder out of the count and the enumeration, which then cover records 2
        // to 5.
        auto horsVide = [] { return XiNumeroCourant(gHandle) != 1; };
        // The order of this chain sets the operation numbers in the listing and the order of the
        // noted message keys. ChampsTexte adds keys but no operation; Suppression with false skips
        // the prior check of the keys.
        p.Validite()
            .Filtres()
            .Compte(horsVide)
            .Enumeration(horsVide)
            .ChampsTexte({{"Code", 16, true}})
            .Suppression(false, SupprimerTous)
            .Champ({"Code", "Codes"}, {}, CodeCourant,
                   ModificateurSvcW<std::string, std::string>{PreparerCode, CodeCourant, ModifierCode})
            .ChampLecture({"CodeSuffixe", "CodesSuffixes"}, {"ASuffixe"}, CodeAvecSuffixe)
            .Extraction(Extrait, Extraire)
            .Tris({{"Cle", 0}, {"Code", 1}})
            .Operation("Tout",
                       {"AS", "AB", "AN", "AM", "AC", "AD", "AJ", "AH", "AW", "AP", "ATS", "ATB", "ATN", "ATD"},
                       Tout)
            .Operation("Durees", {}, Durees);
    }
    void TearDown() override
    {
        // Runs before the fixture's members are destroyed, so the globals never point at a table
        // that is gone.
        gTable = nullptr;
        gHandle = nullptr;
    }

    // The text of a composite of the test service's templates of `cause`.
    static std::string Composite(const std::string& cause, std::initializer_list<const char*> elements)
    {
        TypeChaineComposee c;
        // The templates for two and three keys add an "s" to the cause: "Invalide" gives
        // SupSvcWEssaiUneMatiereInvalide but SupSvcWEssaiDeuxMatieresInvalides.
        InitialiserChaineComposeeCles("SupSvcWEssaiUneMatiere" + cause, "SupSvcWEssaiDeuxMatieres" + cause + "s",
                                      "SupSvcWEssaiTroisMatieres" + cause + "s", c);
        for (const char* e : elements)
            AjouterAChaineComposee(e, c);
        return ChaineComposeeEnTexte(c);
    }

    ValeurSoap Appeler(const std::string& nom, ArgumentsSoap args)
    {
        const OperationSoap* op = ops.Chercher(nom);
        // An unknown name raises runtime_error, which Refus does not catch, so a misspelt
        // operation fails the test rather than passing for a refusal.
        if (!op)
            throw std::runtime_error("pas d'operation " + nom);
        return op->Gestionnaire(args);
    }
    std::string Refus(const std::string& nom, ArgumentsSoap args)
    {
        try {
            Appeler(nom, std::move(args));
        } catch (const ERemotableException& e) {
            return e.message();
        }
        // Also the result when the call succeeds, so an empty text alone does not prove a refusal.
        return {};
    }

    // Members are destroyed in reverse order: the operations go first, then the entity, and the
    // table last, after all that relies on it.
    std::unique_ptr<XiTable<ArticleLignesPort>> table;
    std::unique_ptr<EntiteSvcW> entite;
    TableOperationsSoap ops;
};

TEST_F(LignesPort, RowsGiveTheFamiliesNamesAndWireTypesInRowOrder)
{
    // The modifiable field Code yields three operations (7 to 9), while the read-only CodeSuffixe
    // yields two (10 and 11), both carrying its extra parameter.
    EXPECT_EQ(ListingPortSvcW(ops, 0),
              "0 CleMatiereEstValide(AMatiere: TQzSvcWCleMatiere) -> boolean\n"
              "1 ClesMatieresValidesTableauDeMatieres(ATableau: ArrayOfTQzSvcWCleMatiere) -> ArrayOfTQzSvcWCleMatiere\n"
              "2 ClesMatieresInvalidesTableauDeMatieres(ATableau: ArrayOfTQzSvcWCleMatiere) -> "
              "ArrayOfTQzSvcWCleMatiere\n"
              "3 NombreMatieres() -> unsignedInt\n"
              "4 ToutesLesMatieres() -> ArrayOfTQzSvcWCleMatiere\n"
              "5 SupprimerMatiere(AMatiere: TQzSvcWCleMatiere) -> void\n"
              "6 SupprimerTableauDeMatieres(ATableau: ArrayOfTQzSvcWCleMatiere) -> void\n"
              "7 CodeMatiere(AMatiere: TQzSvcWCleMatiere) -> string\n"
              "8 ModifierCodeMatiere(AMatiere: TQzSvcWCleMatiere, ACode: string) -> void\n"
              "9 CodesTableauDeMatieres(ATableau: ArrayOfTQzSvcWCleMatiere) -> ArrayOfstring\n"
              "10 CodeSuffixeMatiere(AMatiere: TQzSvcWCleMatiere, ASuffixe: string) -> string\n"
              "11 CodesSuffixesTableauDeMatieres(ATableau: ArrayOfTQzSvcWCleMatiere, ASuffixe: string) -> "
              "ArrayOfstring\n"
              "12 MatiereEstExtraite(AMatiere: TQzSvcWCleMatiere) -> boolean\n"
              "13 RestreindreTableauDeMatieresAuxMatieresExtraites(ATableau: ArrayOfTQzSvcWCleMatiere) -> "
              "ArrayOfTQzSvcWCleMatiere\n"
              "14 ExtraireMatiere(AMatiere: TQzSvcWCleMatiere, AEstExtraite: boolean) -> void\n"
              "15 ExtraireTableauDeMatieres(ATableau: ArrayOfTQzSvcWCleMatiere, ASontExtraites: boolean) -> void\n"
              "16 TrierTableauDeMatieresParCle(ATableau: ArrayOfTQzSvcWCleMatiere) -> ArrayOfTQzSvcWCleMatiere\n"
              "17 TrierTableauDeMatieresParCode(ATableau: ArrayOfTQzSvcWCleMatiere) -> ArrayOfTQzSvcWCleMatiere\n"
              "18 Tout(AS: string, AB: boolean, AN: unsignedInt, AM: TQzSvcWCleMatiere, AC: ArrayOfTQzSvcWCleCours, "
              "AD: TQzSvcWDuree, AJ: date, AH: dateTime, AW: TQzSvcWSemaine, AP: TQzSvcWPlacementSeances, "
              "ATS: ArrayOfstring, ATB: ArrayOfboolean, ATN: ArrayOfunsignedInt, ATD: ArrayOfTQzSvcWDuree) -> "
              "string\n"
              "19 Durees() -> ArrayOfTQzSvcWDuree\n");
}

TEST_F(LignesPort, RowsNoteTheMessageKeysTheyDerive)
{
    // The keys follow the rows: the invalid-key templates requested for the entity, the three text
    // checks, the deletion templates, then the failed change of Code.
    EXPECT_EQ(ops.Ports()[0].ClesMessages,
              (std::vector<std::string>{
                  "SupSvcWEssaiUneMatiereInvalide", "SupSvcWEssaiDeuxMatieresInvalides",
                  "SupSvcWEssaiTroisMatieresInvalides", "SupSvcWEssaiCodeVide", "SupSvcWEssaiCodeAvecEspaces",
                  "SupSvcWEssaiCodeTropLong_D", "SupSvcWEssaiUneMatiereNonSupprimable",
                  "SupSvcWEssaiDeuxMatieresNonSupprimables", "SupSvcWEssaiTroisMatieresNonSupprimables",
                  "SupSvcWEssaiEchecModificationCode_D"}));
}

TEST_F(LignesPort, ArgumentsAndResultsCrossTheDeducedTypes)
{
    // Arguments go by position in their plain forms: durations and dates as double, keys, weeks
    // and placements as uint32_t, and arrays as vectors of these.
    ArgumentsSoap a{std::string("x"),
                    true,
                    uint32_t{7},
                    uint32_t{3},
                    std::vector<uint32_t>{1, 2},
                    0.5,
                    1.0,
                    1.0,
                    uint32_t{10},
                    uint32_t{2},
                    std::vector<std::string>{"a"},
                    std::vector<bool>{true, false},
                    std::vector<uint32_t>{},
                    std::vector<double>{1.0}};
    // The string "x", true as 1, then 7, 3 and the two course keys give "x1732"; 0.5 + 1 + 1 gives
    // 2.5; 10 + 2 gives 12; the array sizes 1 + 2 + 0 + 1 give 4.
    EXPECT_EQ(std::get<std::string>(Appeler("Tout", a)), "x1732" + FloatToStr(2.5) + "124");
    EXPECT_EQ(std::get<std::vector<double>>(Appeler("Durees", {})), (std::vector<double>{1.5, 2}));
}

TEST_F(LignesPort, FamilyRowsRunOnTheEntity)
{
    using V = std::vector<uint32_t>;
    EXPECT_FALSE(std::get<bool>(Appeler("CleMatiereEstValide", {uint32_t{1}})));
    EXPECT_TRUE(std::get<bool>(Appeler("CleMatiereEstValide", {uint32_t{3}})));
    // Key 4 is valid and drops out; 1 and 0 keep their request order.
    EXPECT_EQ(std::get<V>(Appeler("ClesMatieresInvalidesTableauDeMatieres", {V{4, 1, 0}})), (V{1, 0}));
    EXPECT_EQ(std::get<uint32_t>(Appeler("NombreMatieres", {})), 4u);
    EXPECT_EQ(std::get<V>(Appeler("ToutesLesMatieres", {})), (V{2, 3, 4, 5}));
    EXPECT_EQ(std::get<std::string>(Appeler("CodeSuffixeMatiere", {uint32_t{3}, std::string("!")})), "ALPHA!");
    EXPECT_EQ(std::get<std::vector<std::string>>(Appeler("CodesTableauDeMatieres", {V{5, 2}})),
              (std::vector<std::string>{"BRAVO", "DELTA"}));
    // Invalid keys: one refusal built from the service's three templates.
    EXPECT_EQ(Refus("CodesTableauDeMatieres", {V{5, 0, 999999}}), Composite("Invalide", {"0", "999999"}));
    EXPECT_EQ(Refus("CodeMatiere", {uint32_t{1}}), Composite("Invalide", {"1"}));
    // The codes of 2, 3 and 5 are DELTA, ALPHA and BRAVO, hence 3, 5, 2.
    EXPECT_EQ(std::get<V>(Appeler("TrierTableauDeMatieresParCode", {V{2, 3, 5}})), (V{3, 5, 2}));

    // SetUp leaves every flag at zero, so 2 and 4 are the only extracted records afterwards.
    Appeler("ExtraireTableauDeMatieres", {V{2, 4}, true});
    EXPECT_EQ(std::get<V>(Appeler("RestreindreTableauDeMatieresAuxMatieresExtraites", {V{5, 4, 3, 2}})), (V{4, 2}));
    EXPECT_TRUE(std::get<bool>(Appeler("MatiereEstExtraite", {uint32_t{2}})));

    // Deletion without prior validation: what stays is refused with the
    // service's NonSupprimable templates.
    EXPECT_EQ(Refus("SupprimerTableauDeMatieres", {V{2, 3}}), Composite("NonSupprimable", {"3"}));
    // The refusal about key 3 does not undo the deletion of record 2.
    EXPECT_FALSE(std::get<bool>(Appeler("CleMatiereEstValide", {uint32_t{2}})));
}

TEST_F(LignesPort, SetterChecksTheTextSkipsAnUnchangedValueAndReportsARefusal)
{
    // The test port's keys have no text: the refusals are told apart by
    // their derived keys (noted by the rows) and by the values they carry.
    for (std::string valeur : {std::string(" A"), std::string(), std::string(17, 'X')})
        EXPECT_THROW(Appeler("ModifierCodeMatiere", {uint32_t{3}, valeur}), ERemotableException) << valeur;
    // A leading space, an empty text and 17 characters against a limit of 16 are all stopped
    // before the model.
    EXPECT_EQ(gModifications, 0);
    Appeler("ModifierCodeMatiere", {uint32_t{3}, std::string("ALPHA")});
    EXPECT_EQ(gModifications, 0) << "an unchanged value goes nowhere";
    Appeler("ModifierCodeMatiere", {uint32_t{3}, std::string("ECHO")});
    EXPECT_EQ(gModifications, 1);
    EXPECT_EQ(std::get<std::string>(Appeler("CodeMatiere", {uint32_t{3}})), "ECHO");
    // Makes the model refuse from here on; SetUp resets it for the next test.
    gRefuser = true;
    EXPECT_EQ(Refus("ModifierCodeMatiere", {uint32_t{3}, std::string("FOX")}),
              Format(TraduireCleTexte("SupSvcWEssaiEchecModificationCode_D"), {3}) + "\r\n" +
                  TraduireCleTexte("SupSvcWImplementationsErreurServeur"));
    // One call for ECHO and one for the refused FOX.
    EXPECT_EQ(gModifications, 2);
}

TEST(LignesPortDeclaration, ParameterNamesMustMatchTheRoutine)
{
    TableOperationsSoap t;
    t.AjouterPort(PortSoap{});
    // Tout takes fourteen parameters, so a single name is rejected when the row is declared, not
    // when it is called.
    EXPECT_THROW(ConstructeurPortSvcW(t, 0).Operation("Tout", {"AS"}, Tout), EInvalidOperation);
    // The table holds just port 0, so index 3 designates nothing.
    EXPECT_THROW(ConstructeurPortSvcW(t, 3), EInvalidOperation);
    // A rejected declaration leaves no operation behind.
    EXPECT_TRUE(t.Operations().empty());
}

// Every message key the program's port rows derive has a text.
TEST(LignesPortDeclaration, EveryDerivedKeyHasAText)
{
    // Gathers the missing keys first, so one failure names them all.
    std::vector<std::string> manquantes;
    for (const PortSoap& port : TableOperationsSvcW().Ports())
        for (const std::string& cle : port.ClesMessages)
            if (TraduireCleTexte(cle).empty())
                manquantes.push_back(cle);
    EXPECT_TRUE(manquantes.empty()) << ::testing::PrintToString(manquantes);
}

// The golden listing of each port built, kept in fixtures/ports/<word>.txt.
TEST(LignesPortDeclaration, PortsMatchTheirGoldenListings)
{
    const TableOperationsSoap& t = TableOperationsSvcW();
    for (size_t port = 0; port < t.Ports().size(); ++port) {
        // A port without operations is skipped and needs no golden file.
        if (t.OperationsDuPort(port).empty())
            continue;
        const std::string chemin = std::string(QZ_WEBSERVICE_FIXTURES) + "/ports/" + t.Ports()[port].Mot + ".txt";
        // Binary mode keeps line ends as stored, so the comparison is byte for byte on every
        // platform.
        std::ifstream f(chemin, std::ios::binary);
        // A file that cannot be opened ends the test, whereas a differing listing is reported and
        // the loop goes on to the next port.
        ASSERT_TRUE(f) << chemin;
        std::stringstream attendu;
        attendu << f.rdbuf();
        EXPECT_EQ(ListingPortSvcW(t, port), attendu.str()) << chemin;
    }
}

} // namespace
