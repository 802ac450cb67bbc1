// Network base: version changes, loading the whole-base stream, state
// flags, the user-information block and the work session.
#include "Support.h"
#include "TableEssai.h"

#include "runtime/Serialisation.h"

#include <filesystem>

namespace {

using nbtest::Image;
using nbtest::Reseau;
using nbtest::Vide;
using nbtest::Version;

using BaseReseau = nbtest::Environnement;

// Whole-base stream: 256-byte name, then size-prefixed images.
std::vector<uint8_t> fluxNetBase(const std::string& nom, const std::vector<std::vector<uint8_t>>& images)
{
    // The name field is a length byte, the characters, then zeros up to 256 bytes: "ECOLE.SMP"
    // gives f[0] = 9 and fills bytes 1 to 9. The copy does not check the length, so nom must have
    // at most 255 characters.
    std::vector<uint8_t> f(256, 0);
    f[0] = static_cast<uint8_t>(nom.size());
    std::copy(nom.begin(), nom.end(), f.begin() + 1);
    for (const auto& i : images) {
        const auto n = static_cast<int32_t>(i.size());
        // The size goes out low byte first: 300 becomes 2C 01 00 00. An empty image is written as
        // four zero bytes and nothing more.
        for (int k = 0; k < 4; ++k)
            f.push_back(static_cast<uint8_t>(n >> (8 * k)));
        f.insert(f.end(), i.begin(), i.end());
    }
    return f;
}

TEST_F(BaseReseau, VersionChangeRules)
{
    nbtest::BaseEssai base;
    EXPECT_EQ(0, base.NombreTables());
    EXPECT_EQ(1, base.NombreFichiers());

    base.ChangerVersion(Version(6, 0, 7, 1));
    EXPECT_EQ(1, base.declarations);
    EXPECT_EQ(1, base.NombreTables());
    EXPECT_EQ(2, base.NombreFichiers());
    EXPECT_EQ(base.table, base.DonneeParNom(".tst"));
    // 41 marks this table's numbering state, so that it can be recognised in the table that
    // replaces it below.
    base.table->DefinirNumeroMax(41);

    // Same first three parts: nothing changes.
    TNetXi* avant = base.table;
    // Only the fourth part differs, so the tables stay as they are and the stored version keeps
    // its fourth part, 1, instead of taking 9.
    base.ChangerVersion(Version(6, 0, 7, 9));
    EXPECT_EQ(1, base.declarations);
    EXPECT_EQ(avant, base.TableParNumero(0));
    EXPECT_EQ(1u, base.Version().Parties[3]);

    // Another version declares again and hands the numbering state over.
    base.ChangerVersion(Version(4, 0, 99, 0));
    // The table has been declared anew, yet its highest number is still 41: the state passed from
    // the old table to the new one.
    EXPECT_EQ(2, base.declarations);
    EXPECT_EQ(41u, base.table->NumeroMax());
    EXPECT_EQ(4u, VersionBaseLue().Parties[0]);

    // The null version leaves the control file only.
    base.ChangerVersion(Version(0, 0, 0, 5));
    // Only the first three parts decide that a version is null; the 5 in the fourth does not
    // count.
    EXPECT_EQ(0, base.NombreTables());
    EXPECT_EQ(1, base.NombreFichiers());
    EXPECT_EQ(nullptr, base.DonneeParNom(".TST"));
}

TEST_F(BaseReseau, TableNumbersOutOfRangeGiveNoTable)
{
    nbtest::BaseEssai base;
    base.ChangerVersion(Version(6, 0, 7, 0));
    // With one table declared, 0 is the only valid number; 1 and -1 test just past each end.
    EXPECT_EQ(base.table, base.TableParNumero(0));
    EXPECT_EQ(nullptr, base.TableParNumero(1));
    EXPECT_EQ(nullptr, base.TableParNumero(-1));
}

// Records who sent which event, in order of arrival, so that a test can check both the number of
// notifications and their sequence.
struct EcouteurNetBase : TObjetAbonne {
    bool TraiterEvent(TObject* emetteur, TypeEventId event, TObject*) override
    {
        evenements.emplace_back(emetteur, event);
        return true;
    }
    std::vector<std::pair<TObject*, TypeEventId>> evenements;
};

TEST_F(BaseReseau, LoadsTheServerStreamAndNotifiesEachTable)
{
    nbtest::BaseEssai base;
    base.ChangerVersion(Version(6, 0, 7, 0));
    EcouteurNetBase e;
    base.table->AjouterAbonne(&e, ListeUnEventId(EventsNetDonnee().ApresLireDonnee));
    base.AjouterAbonne(&e, ListeUnEventId(EventsNetBase().ApresCharger));

    // Images follow the order of the base's files: an empty one for the control file, then the
    // table's. The empty slot made by Vide() is not counted, hence one article below.
    const auto octets = fluxNetBase("../../ailleurs/ECOLE.SMP", {{}, Image({Reseau(1, 10, "A"), Vide()})});
    MemoryStream m;
    m.Write(octets.data(), static_cast<int64_t>(octets.size()));
    m.SetPosition(0);
    const TErreurPossedee err = base.ChargerFluxServeur(m);
    EXPECT_EQ("nil", nbtest::Arbre(err.Erreur()));
    EXPECT_EQ(1, base.table->NombreArticles());
    EXPECT_FALSE(base.ContientEtat(EtatChargementServeur));
    EXPECT_FALSE(base.ContientEtat(EtatChargement));
    // The peer's name keeps its last component only.
    EXPECT_EQ("ECOLE.SMP", std::filesystem::path(base.NomFichier()).filename().string());
    // The directory is the current one; the "../../ailleurs/" sent in the stream has no influence
    // on where the base is placed.
    EXPECT_EQ(std::filesystem::current_path().string(), std::filesystem::path(base.NomFichier()).parent_path().string());
    // The table reports its data first and the base reports the end of the load last, so a
    // listener of the base finds the tables already filled.
    ASSERT_EQ(2u, e.evenements.size());
    EXPECT_EQ(base.table, e.evenements[0].first);
    EXPECT_EQ(&base, e.evenements[1].first);
    // The listener is declared after the base and is destroyed before it, so it is withdrawn while
    // both still exist.
    base.table->RetirerAbonne(&e);
    base.RetirerAbonne(&e);
}

TEST_F(BaseReseau, AfterLoadStepRunsOnceTheWholeServerStreamIsRead)
{
    using Trace = nbtest::BaseEssai::ApresChargement;
    const auto entier = fluxNetBase("B", {{}, Image({Reseau(1, 10, "A"), Reseau(2, 20, "B")})});
    auto coupe = entier;
    // The image's size prefix keeps its full value while ten bytes of its content are gone, so the
    // reader runs out of data.
    coupe.erase(coupe.end() - 10, coupe.end());
    struct Cas {
        const char* nom;
        std::vector<uint8_t> octets;
        bool echecEtape;
        // One element means that the step ran exactly once; an empty list means that it must not
        // run at all, as after a truncated stream.
        std::vector<Trace> attendu;
        const char* erreur; // the error's text, "" for none
    };
    const Cas cas[] = {
        {"whole stream", entier, false, {{2, false, false}}, ""},
        {"the step fails", entier, true, {{2, false, false}}, "TNetXi.FaireApresChargementFichier : "},
        {"truncated stream", coupe, false, {}, "?"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        nbtest::BaseEssai base;
        base.ChangerVersion(Version(6, 0, 7, 0));
        // Makes the step itself fail: it still leaves its trace, but the load must then return its
        // error.
        base.echecApresChargement = c.echecEtape;
        MemoryStream m;
        m.Write(c.octets.data(), static_cast<int64_t>(c.octets.size()));
        m.SetPosition(0);
        const TErreurPossedee err = base.ChargerFluxServeur(m);
        EXPECT_EQ(base.apresChargement, c.attendu);
        // The first character selects the check: an empty text requires no error, "?" accepts any
        // error, and anything else must be the start of the error's text. rfind with position 0
        // can match only at the beginning, so a result of 0 means that the prefix is there.
        if (*c.erreur == 0) {
            EXPECT_EQ(err.Erreur(), nullptr);
        } else {
            ASSERT_NE(err.Erreur(), nullptr);
            if (*c.erreur != '?') {
                EXPECT_EQ(err.Erreur()->GetTexte().rfind(c.erreur, 0), 0u) << err.Erreur()->GetTexte();
            }
        }
    }
}

TEST_F(BaseReseau, EmptyImageLeavesTheTableAndATruncatedStreamFails)
{
    nbtest::BaseEssai base;
    base.ChangerVersion(Version(6, 0, 7, 0));
    // Gives the table one article before the load. An empty image means "no data sent" and not
    // "empty table", so this article must still be there afterwards.
    XiInserer(base.handle);
    auto octets = fluxNetBase("B", {{}, {}});
    MemoryStream m;
    m.Write(octets.data(), static_cast<int64_t>(octets.size()));
    m.SetPosition(0);
    EXPECT_EQ(nullptr, base.ChargerFluxServeur(m).Erreur());
    EXPECT_EQ(1, base.table->NombreArticles());

    octets = fluxNetBase("B", {{}, Image({Reseau(1, 10, "A")})});
    ASSERT_GT(octets.size(), 10u);
    octets.erase(octets.end() - 10, octets.end());
    MemoryStream t;
    t.Write(octets.data(), static_cast<int64_t>(octets.size()));
    t.SetPosition(0);
    const TErreurPossedee err = base.ChargerFluxServeur(t);
    ASSERT_NE(nullptr, err.Erreur());
    // The stop flag stays raised once the failed load has returned; the next load has to lower it,
    // as the following test checks.
    EXPECT_TRUE(ArretLectureReseau());
}

TEST_F(BaseReseau, ALoadAfterAFailedOneReadsItsWholeStream)
{
    auto entier = fluxNetBase("B", {{}, Image({Reseau(1, 10, "A"), Reseau(2, 20, "B")})});
    auto coupe = entier;
    coupe.erase(coupe.end() - 10, coupe.end());
    auto charger = [](nbtest::BaseEssai& base, const std::vector<uint8_t>& octets) {
        MemoryStream m;
        m.Write(octets.data(), static_cast<int64_t>(octets.size()));
        m.SetPosition(0);
        return base.ChargerFluxServeur(m);
    };
    {
        nbtest::BaseEssai base;
        base.ChangerVersion(Version(6, 0, 7, 0));
        const TErreurPossedee err = charger(base, coupe);
        ASSERT_NE(nullptr, err.Erreur());
    }
    // The reload that follows (the program reloads after a damaged stream)
    // reads every record, not an empty base reported as loaded.
    nbtest::BaseEssai base;
    base.ChangerVersion(Version(6, 0, 7, 0));
    EXPECT_EQ(nullptr, charger(base, entier).Erreur());
    EXPECT_EQ(2, base.table->NombreArticles());
    EXPECT_FALSE(ArretLectureReseau());
}

TEST_F(BaseReseau, WritesTheStreamItReads)
{
    nbtest::BaseEssai base;
    base.ChangerVersion(Version(6, 0, 7, 0));
    // The empty slot between the two records is dropped when loading, so the stream written back
    // equals one built from the two records alone.
    const auto octets = fluxNetBase("ECOLE.SMP", {{}, Image({Reseau(1, 10, "A"), Vide(), Reseau(2, 20, "B")})});
    MemoryStream m;
    m.Write(octets.data(), static_cast<int64_t>(octets.size()));
    m.SetPosition(0);
    ASSERT_EQ(nullptr, base.ChargerFluxServeur(m).Erreur());
    MemoryStream sortie;
    ASSERT_TRUE(base.EcrireFluxServeur(sortie).Reussite());
    EXPECT_EQ(fluxNetBase("ECOLE.SMP", {{}, Image({Reseau(1, 10, "A"), Reseau(2, 20, "B")})}), sortie.Bytes());
}

TEST_F(BaseReseau, LoadingFromDiskHoldsPushedOrders)
{
    std::vector<bool> appels;
    // The hook is shared by the whole class and the lambda refers to the local appels, so it must
    // be cleared before the test ends.
    TNetControleBase::CrochetOrdresModif() = [&](bool actifs) { appels.push_back(actifs); };
    nbtest::BaseEssai base;
    // No file exists on disk for this base; this state lets Charger succeed all the same.
    base.AjouterEtat(EtatFichierAbsentPermis);
    EXPECT_EQ(nullptr, base.Charger(nullptr).Erreur());
    // Orders are switched off before the load and on again after it, once each.
    EXPECT_EQ((std::vector<bool>{false, true}), appels);
    // From a stream the data client holds the orders itself.
    appels.clear();
    // No version has been applied, so the control file is the only file and one empty image
    // completes the stream.
    const auto octets = fluxNetBase("B", {{}});
    MemoryStream m;
    m.Write(octets.data(), static_cast<int64_t>(octets.size()));
    m.SetPosition(0);
    EXPECT_EQ(nullptr, base.ChargerFluxServeur(m).Erreur());
    EXPECT_TRUE(appels.empty());
    TNetControleBase::CrochetOrdresModif() = nullptr;
}

TEST_F(BaseReseau, StateFlagsAreSetOnce)
{
    nbtest::BaseEssai base;
    base.AjouterEtat(0);
    // A state is held or not held, without a count: after two additions a single removal clears
    // it.
    base.AjouterEtat(0);
    EXPECT_TRUE(base.ContientEtat(0));
    base.RetirerEtat(0);
    EXPECT_FALSE(base.ContientEtat(0));
}

class BaseParametres : public nbtest::BaseEssai {
public:
    TErreurPossedee ParametresUtilisateurParDefaut() override
    {
        ++defauts;
        return nullptr;
    }
    TErreurPossedee LireParametresUtilisateur(IFormatter& f) override
    {
        int32_t v = 0;
        f.LireInteger(v);
        lu = v;
        // The value is stored in lu before it is judged, so lu has changed even when the read
        // reports an error.
        return TErreurPossedee(v < 0 ? new TErreur("mauvais") : nullptr);
    }
    TErreurPossedee EcrireParametresUtilisateur(IFormatter& f) override
    {
        f.EcrireInteger(lu);
        return nullptr;
    }
    int defauts = 0;
    int32_t lu = 0;
};

TEST_F(BaseReseau, UserInformationBlock)
{
    BaseParametres base;
    struct Cas {
        // A block is a 32-bit size, low byte first, followed by that many bytes. {4, 0, 0, 0, 7,
        // 0, 0, 0} holds the integer 7; four FF bytes read as -1, which LireParametresUtilisateur
        // refuses; a size of 9 with one byte left cannot be read.
        std::vector<uint8_t> octets;
        int defauts;
        bool erreur;
    } cas[] = {
        {{0, 0, 0, 0}, 1, false},             // empty block: defaults
        {{4, 0, 0, 0, 7, 0, 0, 0}, 0, false},  // read
        {{4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, 1, true}, // failed read: defaults
        {{9, 0, 0, 0, 1}, 1, true},           // size beyond the stream
    };
    for (const auto& c : cas) {
        // The same base serves all the cases, so the counter restarts for each.
        base.defauts = 0;
        MemoryStream m;
        m.Write(c.octets.data(), static_cast<int64_t>(c.octets.size()));
        m.SetPosition(0);
        const TErreurPossedee e = base.LireInfosUtilisateurDansStream(m);
        // Defaults and errors are checked separately, because an empty block takes the defaults
        // without being an error.
        EXPECT_EQ(c.defauts, base.defauts);
        EXPECT_EQ(c.erreur, e.Erreur() != nullptr);
    }
    base.lu = 7;
    MemoryStream sortie;
    EXPECT_EQ(nullptr, base.EcrireInfosUtilisateurDansStream(sortie).Erreur());
    EXPECT_EQ((std::vector<uint8_t>{4, 0, 0, 0, 7, 0, 0, 0}), sortie.Bytes());
}

class SessionSuivie : public TNetSessionDeTravail {
public:
    // Turns change tracking on; the plain session at the end of the test below ignores
    // SignalerModification without it.
    bool SuiviActif() override { return true; }
};

TEST_F(BaseReseau, WorkSessionNotifiesEachChangeOnce)
{
    EcouteurNetBase e;
    SessionSuivie s;
    s.AjouterAbonne(&e, ListeUnEventId(TNetSessionDeTravail::EvSessionModifiee()));
    // Clearing a session that is not modified sends nothing. The first signal then sends one
    // event, the second changes nothing, and the later clearing sends the other, which makes two.
    s.EffacerModification();
    s.SignalerModification();
    s.SignalerModification();
    EXPECT_TRUE(s.Modifie());
    EXPECT_EQ(1u, e.evenements.size());
    s.EffacerModification();
    EXPECT_EQ(2u, e.evenements.size());

    TNetSessionDeTravail normale;
    normale.SignalerModification();
    EXPECT_FALSE(normale.Modifie());
}

} // namespace
