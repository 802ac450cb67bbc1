// Files of a network base: format choice, the base file format (golden
// header, DATA and CMD blocks), binding and passes, the control base, and a
// fuzz pass over the base-file reader.
#include "Support.h"
#include "TableEssai.h"

#include "dataclient/ApplicationNetlib.h"
#include "dataclient/CommandeModification.h"
#include "dataclient/NetFichier.h"
#include "dataclient/SupVersion.h"
#include "messaging/ObjetReseau.h"
#include "runtime/GestionnaireNomsDeClasse.h"
#include "tests/support/TestSupport.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using Octets = std::vector<uint8_t>;

// A data object holding one integer; it counts the commands it receives.
class TDonneeEssai : public TCustomNetDonnee {
    QZ_CLASSE(TDonneeEssai)
    TDonneeEssai(TNetBase* base, std::string nom, const std::string& cle) : TCustomNetDonnee(base, std::move(nom), cle)
    {
    }
    TErreurPossedee LireEntete(IFormatter&) override { return nullptr; }
    TErreurPossedee LireDonnee(IFormatter& f) override
    {
        // LireInteger returns the number of bytes it read; fewer than 4 means that the data ends
        // inside the integer, and the exception reports it to the file reader.
        if (f.LireInteger(valeur) != 4)
            throw EReadError("court");
        return nullptr;
    }
    TErreurPossedee EcrireEntete(IFormatter&) override { return nullptr; }
    TErreurPossedee EcrireDonnee(IFormatter& f) override
    {
        // Throws before any byte of the value is written. The block's tag, name and class name are
        // already out by then, which fixes the size of the partial image in the failed-write test.
        if (echouer)
            throw EWriteError("plein");
        f.EcrireInteger(valeur);
        return nullptr;
    }
    TErreurPossedee VerifierEntete(IFormatter&) override { return nullptr; }
    TErreurPossedee VerifierDonnees(IFormatter&) override { return nullptr; }
    TResultat* TraiterCommande(TObject*) override
    {
        // Counting is the only effect; the null result tells the caller that there is nothing to
        // report.
        ++commandes;
        return nullptr;
    }
    int32_t valeur = 0;
    int commandes = 0;
    bool echouer = false;
};
QZ_DEFINIR_CLASSE_ABSTRAITE(TDonneeEssai, TCustomNetDonnee)

class BaseProduit : public nbtest::BaseEssai {
public:
    TypeVersion EnteteFichier() override
    {
        TypeVersion v;
        InitialiserVersion(v);
        return v;
    }
};

class ApplicationEssaiNetFichier : public TApplicationNetlib {
protected:
    // The application makes its base here, which is what makes the static_cast to BaseProduit in
    // SetUp valid.
    std::unique_ptr<TNetBase> CreerBase() override { return std::make_unique<BaseProduit>(); }
};

struct Fichiers : nbtest::Environnement {
    void SetUp() override
    {
        nbtest::Environnement::SetUp();
        // The application must exist before BaseReseauParIndex(0) is asked for its base.
        app = std::make_unique<ApplicationEssaiNetFichier>();
        base = static_cast<BaseProduit*>(BaseReseauParIndex(0));
        base->Renommer((dossier.path() / "ECOLE.RYN").string(), false);
    }
    void TearDown() override
    {
        // The data objects were built on the base, and the base goes away with the application, so
        // the objects are destroyed first. The environment set up first is taken down last.
        objets.clear();
        app.reset();
        nbtest::Environnement::TearDown();
    }
    // The key selects the file: ".RYN" puts the object in the control base's file, another key
    // such as ".OBJ" in a file of its own. Each object is held by pointer, so the returned
    // reference stays valid when the vector grows.
    TDonneeEssai& objet(const std::string& nom, const std::string& cle)
    {
        objets.push_back(std::make_unique<TDonneeEssai>(base, nom, cle));
        return *objets.back();
    }
    // The file's image through a destination formatter (without the size).
    static Octets image(TNetFichier& f, TErreurPossedee* erreur = nullptr)
    {
        MemoryStream m;
        TBinaryFormatterWithSize fm(&m);
        TErreurPossedee e = f.Ecrire(&fm);
        // A caller that passes erreur takes over the error and judges it; without it, the write
        // must succeed.
        if (erreur)
            *erreur = std::move(e);
        else
            EXPECT_EQ("nil", nbtest::Arbre(e.Erreur()));
        // The first four bytes are the size that the formatter puts before the image.
        return Octets(m.Bytes().begin() + 4, m.Bytes().end());
    }
    // Wraps the bytes as one size-prefixed item, the form that image() strips, and reads the file
    // from it. Both streams need their rewind: source before it is copied, m before it is read.
    // Empty input becomes an item of size 0.
    static TErreurPossedee lire(TNetFichier& f, const Octets& octets)
    {
        MemoryStream m;
        TBinaryFormatterWithSize fm(&m);
        MemoryStream source;
        source.Write(octets.data(), static_cast<int64_t>(octets.size()));
        source.SetPosition(0);
        fm.EcrireStream(source);
        m.SetPosition(0);
        return f.Lire(&fm, true);
    }
    // Appends a string as the file stores it: a 32-bit length, low byte first, then the characters
    // without a terminator. ".OBJ" takes 8 bytes.
    static void chaine(Octets& o, const std::string& s)
    {
        const auto n = static_cast<int32_t>(s.size());
        for (int k = 0; k < 4; ++k)
            o.push_back(static_cast<uint8_t>(n >> (8 * k)));
        o.insert(o.end(), s.begin(), s.end());
    }
    static void entier(Octets& o, int32_t n)
    {
        for (int k = 0; k < 4; ++k)
            o.push_back(static_cast<uint8_t>(n >> (8 * k)));
    }
    // Builds a command block: the "CMD" tag, then the request part of a command aimed at cible
    // with the three-byte article 1, 2, 3.
    static Octets commande(TCustomNetDonnee* cible)
    {
        TCommandeModificationArticle c(cible, {1, 2, 3});
        MemoryStream m;
        TBinaryFormatter f(&m);
        f.EcrireChaine("CMD");
        f.EcrireObjet(&c, TFSModeRequete::Instance());
        return m.Bytes();
    }
    qztest::TempDir dossier;
    std::unique_ptr<ApplicationEssaiNetFichier> app;
    // Not owned: this pointer is valid only as long as app.
    BaseProduit* base = nullptr;
    std::vector<std::unique_ptr<TDonneeEssai>> objets;
};

TEST_F(Fichiers, GoldenHeaderOfTheBaseFileFormat)
{
    TNetFichier& controle = base->Controle();
    EXPECT_EQ(".RYN", controle.Extension());
    const Octets o = image(controle);
    // 4 leading bytes, a 256-byte name field and a 16-byte version make 276.
    ASSERT_EQ(276u, o.size());
    Octets attendu(276, 0);
    attendu[0] = 0x0B;
    attendu[1] = 0x0D;
    attendu[2] = 0x01;
    // The name field starts at byte 4 with its length, 7; the characters fill bytes 5 to 11 and
    // zeros run up to byte 259.
    attendu[4] = 7;
    std::memcpy(&attendu[5], "QUARZEL", 7);
    // The version is four 32-bit numbers, low byte first, at 260, 264, 268 and 272: 6, 0, 7, 2.
    attendu[260] = 6;
    attendu[268] = 7;
    attendu[272] = 2;
    EXPECT_EQ(attendu, o);

    // Read back: version applied, tables declared for it, no block.
    EXPECT_EQ("nil", nbtest::Arbre(lire(controle, o).Erreur()));
    EXPECT_EQ(6u, base->Version().Parties[0]);
    EXPECT_EQ(1, base->NombreTables());
}

TEST_F(Fichiers, ShortHeaderGivesTheReadingErrorAndChangesNothing)
{
    // The header needs 276 bytes. These sizes end it right after the first two bytes, inside the
    // name field, and one byte before its end.
    for (size_t taille : {2u, 100u, 275u}) {
        Octets o(taille, 0);
        // The two leading bytes are kept so that the base file format is still recognised and the
        // failure comes from reading the header.
        o[0] = 0x0B;
        o[1] = 0x0D;
        const TErreurPossedee e = lire(base->Controle(), o);
        EXPECT_EQ("TNetFichier.Lire : Erreur de lecture[LireEnteteFichier " + base->Controle().NomFichier() +
                      " : Erreur chargement]",
                  nbtest::Arbre(e.Erreur()))
            << taille;
        EXPECT_EQ(0, base->NombreTables());
    }
}

TEST_F(Fichiers, FormatChosenFromTheFirstBytesThenTheExtension)
{
    struct Cas {
        // Known first bytes win over the extension: FF FF with ".SMP" still gives the old format.
        // The extension decides only when the bytes are unknown or too few, and its case is
        // ignored. When neither one helps, the choice is null.
        Octets debut;
        const char* extension;
        const TClasseNetFormatter* attendu;
    } cas[] = {
        {{0xFF, 0xFF, 1}, ".CIV", &ClasseNetOldXiFormatter},
        {{0x0B, 0x0D, 1}, ".CIV", &ClasseNetDatabaseFormatter},
        {{0x0B, 0x0D}, ".SMP", &ClasseNetDatabaseFormatter},
        {{0xFF, 0xFF}, ".SMP", &ClasseNetOldXiFormatter},
        {{0x12, 0x34}, ".smp", &nbtest::ClasseControleEssai},
        {{0x12, 0x34}, ".CIV", nullptr},
        {{0xFF}, ".CIV", nullptr},
        {{}, ".CIV", nullptr},
        {{}, ".SMP", &nbtest::ClasseControleEssai},
    };
    for (const auto& c : cas) {
        TNetFichier f(base, c.extension);
        const auto chemin = dossier.path() / (std::string("choix") + c.extension);
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before Ouvrir opens it.
        std::ofstream(chemin, std::ios::binary).write(reinterpret_cast<const char*>(c.debut.data()),
                                                       static_cast<std::streamsize>(c.debut.size()));
        f.DefinirNomFichier(chemin.string(), true);
        ASSERT_EQ(nullptr, f.Ouvrir(0, false).Erreur());
        // Position 1 is neither the start nor where reading two bytes would end, so the checks
        // show that the choice looks at the start of the file and then puts the position back.
        f.Flux()->SetPosition(1);
        EXPECT_EQ(c.attendu, ChoisirClasseLecture(f)) << c.extension << " " << c.debut.size();
        EXPECT_EQ(1, f.Flux()->Position());
    }

    TNetFichier table(base, ".RYN");
    // For writing there are no bytes to look at. The control base gets the database format under
    // ".RYN" and the control class under ".SMP", while an ordinary file with the ".RYN" extension
    // gets the old format.
    EXPECT_EQ(&ClasseNetOldXiFormatter, ChoisirClasseEcriture(table));
    EXPECT_EQ(&ClasseNetDatabaseFormatter, ChoisirClasseEcriture(base->Controle()));
    base->Renommer((dossier.path() / "ECOLE.SMP").string(), false);
    EXPECT_EQ(&nbtest::ClasseControleEssai, ChoisirClasseEcriture(base->Controle()));

    // The class is already in the list, so registering it again adds nothing: the count stays 3
    // and it keeps index 1. Index 3 is one past the end and gives null.
    TGestionnaireListeClasses::Enregistrer(&ClasseNetDatabaseFormatter);
    EXPECT_EQ(3, TGestionnaireListeClasses::Nombre());
    EXPECT_EQ(&ClasseNetDatabaseFormatter, TGestionnaireListeClasses::Classe(1));
    EXPECT_EQ(nullptr, TGestionnaireListeClasses::Classe(3));
}

TEST_F(Fichiers, DataBlocksAndCommandBlocks)
{
    TDonneeEssai& a = objet(".OBJ", ".RYN");
    a.valeur = 41;
    Octets o = image(base->Controle());
    // DATA ".OBJ" "TDonneeEssai" 41
    ASSERT_EQ(276u + 8 + 8 + 16 + 4, o.size());
    EXPECT_EQ((Octets{4, 0, 0, 0, 'D', 'A', 'T', 'A'}), Octets(o.begin() + 276, o.begin() + 284));

    // A second block for the same object, a command for it, a command for
    // an unknown object, then a DATA block after the commands (never read).
    Octets suite;
    chaine(suite, "DATA");
    chaine(suite, ".OBJ");
    chaine(suite, "TDonneeEssai");
    entier(suite, 42);
    o.insert(o.end(), suite.begin(), suite.end());
    const Octets pourA = commande(&a);
    o.insert(o.end(), pourA.begin(), pourA.end());
    // The second target belongs to another base, so its command names an object that the base
    // being read cannot find.
    nbtest::BaseEssai autre;
    TDonneeEssai inconnu(&autre, ".ZZZ", ".ZZZ");
    const Octets pourInconnu = commande(&inconnu);
    o.insert(o.end(), pourInconnu.begin(), pourInconnu.end());
    o.insert(o.end(), suite.begin(), suite.end());

    a.valeur = 0;
    EXPECT_EQ("nil", nbtest::Arbre(lire(base->Controle(), o).Erreur()));
    // 42 and not 41: blocks are applied in file order, so the later one for the same object wins.
    // The command without a known target is passed over without an error.
    EXPECT_EQ(42, a.valeur);
    EXPECT_EQ(1, a.commandes);
    EXPECT_EQ(0, inconnu.commandes);
}

TEST_F(Fichiers, TagsAreCaseSensitiveAndTrailingBytesAreIgnored)
{
    TDonneeEssai& a = objet(".OBJ", ".RYN");
    a.valeur = 5;
    Octets o = image(base->Controle());
    Octets minuscule;
    // Only the upper-case tag introduces a block. This one, with its 99, and the odd byte after it
    // leave the value at 5 and the load successful.
    chaine(minuscule, "data");
    chaine(minuscule, ".OBJ");
    chaine(minuscule, "TDonneeEssai");
    entier(minuscule, 99);
    o.insert(o.end(), minuscule.begin(), minuscule.end());
    o.push_back(0x7F);
    a.valeur = 0;
    EXPECT_EQ("nil", nbtest::Arbre(lire(base->Controle(), o).Erreur()));
    EXPECT_EQ(5, a.valeur);
}

TEST_F(Fichiers, DataBlockOfAnUnknownObject)
{
    // The image is taken before the object exists, so it holds the header alone, and the block
    // appended to it is the only one.
    Octets o = image(base->Controle());
    chaine(o, "DATA");
    chaine(o, ".obj");
    chaine(o, "TDonneeEssai");
    objet(".OBJ", ".RYN"); // the name matches only when case is ignored
    const TErreurPossedee e = lire(base->Controle(), o);
    // An unknown object in a DATA block fails the whole read, whereas a command for an unknown
    // object is merely skipped.
    EXPECT_EQ("TNetFichier.Lire : Erreur de lecture[LireDonnee .obj : Erreur chargement]", nbtest::Arbre(e.Erreur()));
}

TEST_F(Fichiers, CommandRequestPartRoundTrip)
{
    TDonneeEssai& a = objet(".OBJ", ".RYN");
    struct Cas {
        // An article without bytes must come back as empty as it was, just as one with content
        // must come back unchanged.
        Octets article;
    } cas[] = {{{}}, {{9, 8, 7}}};
    for (const auto& c : cas) {
        TCommandeModificationArticle ecrite(&a, c.article);
        MemoryStream m;
        TBinaryFormatter f(&m);
        f.EcrireObjet(&ecrite, TFSModeRequete::Instance());
        m.SetPosition(0);
        auto lue = LireOrdreRecevable(f, TFSModeRequete::Instance());
        // lue keeps ownership; cmd only gives access to the derived type.
        auto* cmd = dynamic_cast<TCommandeModificationArticle*>(lue.get());
        ASSERT_NE(nullptr, cmd);
        // The command read back points to the very object it was written for, which is how
        // executing it reaches that object's counter.
        EXPECT_EQ(&a, cmd->NetDonnee());
        EXPECT_EQ(c.article, cmd->Article());
        EXPECT_EQ(nullptr, cmd->ExecuterSelonComportement(TComportementLocal::Instance()));
    }
    EXPECT_EQ(2, a.commandes);

    // Without a target, Traiter returns an error result, which the caller must delete.
    TCommandeModification sansObjet;
    std::unique_ptr<TResultat> r(sansObjet.Traiter());
    ASSERT_NE(nullptr, r);
    // The literal is split because a hexadecimal escape takes in every hex digit that follows, and
    // "e" is one. The error texts that go on with "criture" are split for the same reason.
    EXPECT_EQ("TCommandeModification.Traiter : FNetDonnee non trouv\xE9" "e", r->GetTexte());
}

TEST_F(Fichiers, EmptyItemSkipsTheFile)
{
    TDonneeEssai& a = objet(".OBJ", ".RYN");
    a.valeur = 3;
    // An item of size 0 stands for a file that was not sent: neither an error nor a change of the
    // data.
    EXPECT_EQ(nullptr, lire(base->Controle(), {}).Erreur());
    EXPECT_EQ(3, a.valeur);
}

TEST_F(Fichiers, DiskPassesAndBindings)
{
    TDonneeEssai& a = objet(".OBJ", ".RYN");
    a.valeur = 11;
    TNetFichier& f = base->Controle();
    // A null formatter means the file on disk. Ecrire opens the file for the pass and, since it
    // was closed before, closes it again.
    EXPECT_EQ(nullptr, f.Ecrire(nullptr).Erreur());
    EXPECT_FALSE(f.FichierOuvert());
    EXPECT_EQ(276 + 8 + 8 + 16 + 4, f.Taille());

    // Reading an open file reads it from the start and leaves it open.
    ASSERT_EQ(nullptr, f.Ouvrir(0, false).Erreur());
    // Position 100 lies inside the header, so the read succeeds only if it goes back to the start.
    f.Flux()->SetPosition(100);
    a.valeur = 0;
    // Lire and Ecrire keep the open state they find, while Verifier below always ends with the
    // file closed.
    EXPECT_EQ(nullptr, f.Lire(nullptr, true).Erreur());
    EXPECT_EQ(11, a.valeur);
    EXPECT_TRUE(f.FichierOuvert());
    f.Fermer();

    // Writing an open file makes it anew and leaves it open.
    ASSERT_EQ(nullptr, f.Ouvrir(0, false).Erreur());
    a.valeur = 12;
    EXPECT_EQ(nullptr, f.Ecrire(nullptr).Erreur());
    EXPECT_TRUE(f.FichierOuvert());
    // Verifying an open file leaves it closed.
    EXPECT_EQ(nullptr, f.Verifier(nullptr).Erreur());
    EXPECT_FALSE(f.FichierOuvert());

    // A missing file: reported or not.
    TNetFichier absent(base, ".ABS");
    absent.DefinirNomFichier((dossier.path() / "rien.ABS").string(), false);
    // The second argument says whether a missing file is an error: true reports it, false lets the
    // read succeed with nothing read.
    const TErreurPossedee e = absent.Lire(nullptr, true);
    EXPECT_EQ("TNetFichier.Lire : Erreur de lecture[Le fichier " + absent.NomFichier() + " n'existe pas]",
              nbtest::Arbre(e.Erreur()));
    EXPECT_EQ(nullptr, absent.Lire(nullptr, false).Erreur());
    // Deleting a file that does not exist counts as done.
    EXPECT_TRUE(absent.Supprimer());
}

TEST_F(Fichiers, DeletingTheBaseRemovesItsOwnFilesOnly)
{
    // A key other than the control base's gives the object its own file, ECOLE.OBJ beside
    // ECOLE.RYN.
    objet(".OBJ", ".OBJ");
    ASSERT_TRUE(base->Sauvegarder(nullptr).Reussite());
    const auto racine = dossier.path() / "ECOLE";
    // ".SPR" goes with the base although no object here uses it; ".XY" only shares the name and
    // must stay.
    for (const char* ext : {".SPR", ".XY"})
        std::ofstream(racine.string() + ext) << "x";
    ASSERT_TRUE(std::filesystem::exists(racine.string() + ".OBJ"));
    EXPECT_TRUE(base->SupprimerFichiers());
    EXPECT_FALSE(std::filesystem::exists(racine.string() + ".RYN"));
    EXPECT_FALSE(std::filesystem::exists(racine.string() + ".OBJ"));
    EXPECT_FALSE(std::filesystem::exists(racine.string() + ".SPR"));
    EXPECT_TRUE(std::filesystem::exists(racine.string() + ".XY"));
}

TEST_F(Fichiers, FailedWriteLeavesThePreviousFile)
{
    TDonneeEssai& a = objet(".OBJ", ".RYN");
    a.valeur = 1;
    TNetFichier& f = base->Controle();
    ASSERT_EQ(nullptr, f.Ecrire(nullptr).Erreur());
    const auto avant = std::filesystem::file_size(f.NomFichier());
    // From here the object throws in the middle of its block. The file on disk must keep its
    // previous content, and no ".tmp" file may remain beside it.
    a.echouer = true;
    const TErreurPossedee e = f.Ecrire(nullptr);
    EXPECT_EQ("TNetFichier.Ecrire : Erreur sur \xE9" "criture[EcrireDonnee .OBJ : Erreur \xE9" "criture]",
              nbtest::Arbre(e.Erreur()));
    EXPECT_EQ(avant, std::filesystem::file_size(f.NomFichier()));
    EXPECT_FALSE(std::filesystem::exists(f.NomFichier() + ".tmp"));

    // Into a destination the partial image still goes.
    TErreurPossedee e2;
    const Octets partiel = image(f, &e2);
    EXPECT_NE(nullptr, e2.Erreur());
    // 308 bytes, 4 fewer than a complete image: everything but the integer.
    EXPECT_EQ(276u + 8 + 8 + 16, partiel.size());
}

TEST_F(Fichiers, AWriteTheDiskRefusesLeavesThePreviousFiles)
{
    auto octets = [](const std::string& nom) {
        std::ifstream f(nom, std::ios::binary);
        return Octets(std::istreambuf_iterator<char>(f), {});
    };
    TDonneeEssai& a = objet(".OBJ", ".RYN");
    // Its own key gives b a second file, so saving the base has more than one file to write.
    TDonneeEssai& b = objet(".OB2", ".OB2");
    a.valeur = 1;
    b.valeur = 1;
    ASSERT_TRUE(base->Sauvegarder(nullptr).Reussite());
    TNetFichier& f = base->Controle();
    const std::string autre = b.Fichier()->NomFichier();
    const Octets avant = octets(f.NomFichier()), autreAvant = octets(autre);
    // The limit of 200 set below must fall inside the file, which has 312 bytes; a smaller file
    // would fit and nothing would fail.
    ASSERT_GT(avant.size(), 200u);

    // The disk takes 200 bytes of the new base file and refuses the rest;
    // the file was open and stays bound to its old content.
    ASSERT_EQ(nullptr, f.Ouvrir(0, false).Erreur());
    a.valeur = 2;
    TErreurPossedee e;
    {
        // The limit holds for this block only. The error is declared outside it, so it can be
        // examined once files can be written normally again.
        qztest::FileSizeLimit limite(200);
        e = f.Ecrire(nullptr);
    }
    EXPECT_EQ("TNetFichier.Ecrire : Erreur sur \xE9" "criture[Impossible d'\xE9" "crire le fichier " + f.NomFichier() +
                  ": write: File too large]",
              nbtest::Arbre(e.Erreur()));
    EXPECT_EQ(avant, octets(f.NomFichier()));
    EXPECT_FALSE(std::filesystem::exists(f.NomFichier() + ".tmp"));
    ASSERT_TRUE(f.FichierOuvert());
    EXPECT_EQ(static_cast<int64_t>(avant.size()), f.Taille());
    // Memory holds 2 after the refused write; reading gives 1 again, so the open file still shows
    // the old content.
    EXPECT_EQ(nullptr, f.Lire(nullptr, true).Erreur());
    EXPECT_EQ(1, a.valeur);
    f.Fermer();

    // The whole base: the save stops at the first file refused, and no file
    // is left cut.
    a.valeur = 3;
    b.valeur = 3;
    {
        // Ten bytes are fewer than the 276-byte header, so the base file cannot be written in
        // full.
        qztest::FileSizeLimit limite(10);
        e = base->Sauvegarder(nullptr);
    }
    EXPECT_NE(nullptr, e.Erreur());
    EXPECT_EQ(avant, octets(f.NomFichier()));
    EXPECT_EQ(autreAvant, octets(autre));
    EXPECT_FALSE(std::filesystem::exists(f.NomFichier() + ".tmp"));
    EXPECT_FALSE(std::filesystem::exists(autre + ".tmp"));

    // With room again the same save goes through.
    ASSERT_TRUE(base->Sauvegarder(nullptr).Reussite());
    // Cleared so that the 3 can only come from the file.
    a.valeur = 0;
    ASSERT_EQ(nullptr, f.Lire(nullptr, true).Erreur());
    EXPECT_EQ(3, a.valeur);
}

TEST_F(Fichiers, NamesAndDataObjectList)
{
    TNetFichier f(base, ".SMP");
    // With true the file takes the extension of the given name; with false it keeps its own and
    // puts it into the name, so BASE.RYN becomes BASE.SMP.
    f.DefinirNomFichier("/tmp/x/BASE.RYN", true);
    EXPECT_EQ(".RYN", f.Extension());
    EXPECT_EQ("/tmp/x/BASE.RYN", f.NomFichier());
    TNetFichier g(base, ".SMP");
    g.DefinirNomFichier("/tmp/x/BASE.RYN", false);
    EXPECT_EQ(".SMP", g.Extension());
    EXPECT_EQ("/tmp/x/BASE.SMP", g.NomFichier());
    // An empty name is ignored and the previous one stays.
    g.DefinirNomFichier("", true);
    EXPECT_EQ("/tmp/x/BASE.SMP", g.NomFichier());

    TDonneeEssai& a = objet(".OBJ", ".OBJ");
    TNetFichier* fichier = a.Fichier();
    ASSERT_NE(nullptr, fichier);
    EXPECT_EQ(1, fichier->NombreDonnees());
    nbtest::BaseEssai autre;
    // Names are compared without case here, so ".obj" counts as the ".OBJ" already in the list:
    // AjouterDonnee returns that entry's index, 0, and adds nothing.
    TDonneeEssai meme(&autre, ".obj", ".OBJ");
    EXPECT_EQ(0, fichier->AjouterDonnee(&meme));
    EXPECT_EQ(nullptr, fichier->Donnee(fichier->NombreDonnees()));
    // A second object with the file's key joins the same file.
    TDonneeEssai& b = objet(".OB2", ".OBJ");
    EXPECT_EQ(fichier, b.Fichier());
}

TEST_F(Fichiers, ControlBaseSwitches)
{
    TNetControleBase& c = base->Controle();
    int appels = 0;
    TNetControleBase::CrochetOrdresModif() = [&](bool) { ++appels; };
    // Orders are active from the start, so this call changes nothing and the hook stays silent;
    // the two calls after the check each change the state and call it once.
    c.DefinirOrdresModifActifs(true);
    EXPECT_EQ(0, appels);
    c.DefinirOrdresModifActifs(false);
    c.DefinirOrdresModifActifs(true);
    EXPECT_EQ(2, appels);
    // The lambda refers to the local counter, so the hook must not outlive the test.
    TNetControleBase::CrochetOrdresModif() = nullptr;

    EXPECT_FALSE(c.OperationEnCours());
    ASSERT_TRUE(base->Sauvegarder(nullptr).Reussite());
    EXPECT_FALSE(c.OperationEnCours());
    EXPECT_TRUE(c.BaseFermee());

    // With the parameters switched off, rereading them succeeds.
    c.DefinirAvecParametres(false);
    EXPECT_EQ(nullptr, c.RelireParametres().Erreur());
}

TEST_F(Fichiers, SuspendedNotificationsKeepChangesFromTheProcedures)
{
    // Declares the tables; base->table is needed below.
    base->ChangerVersion(nbtest::Version(6, 0, 7, 0));
    // The work record is shared with the table: Creer makes an article from what it holds, so
    // filling t prepares the next creation.
    auto& t = *static_cast<nbtest::Article*>(XiTravail(base->handle));
    t = nbtest::Article{};
    t.Id = 36;
    base->Controle().SuspendreNotifications(true);
    static_cast<void>(base->table->Creer());
    EXPECT_TRUE(base->signales.empty());
    base->Controle().SuspendreNotifications(false);
    t.Id = 72;
    static_cast<void>(base->table->Creer());
    // One and not two: the creation made during the suspension is lost to the procedures, not held
    // back and delivered later.
    EXPECT_EQ(1u, base->signales.size());
}

// Deterministic damage of a valid base file: no crash, no exception, and
// every outcome is either success or an error tree.
TEST_F(Fichiers, FuzzTheBaseFileReader)
{
    TDonneeEssai& a = objet(".OBJ", ".RYN");
    a.valeur = 7;
    Octets valide = image(base->Controle());
    // The command at the end lets the damage reach the reading of commands as well as the header
    // and the data block.
    const Octets cmd = commande(&a);
    valide.insert(valide.end(), cmd.begin(), cmd.end());
    // A fixed seed gives the same damage on every run, so the round number printed on failure is
    // enough to reproduce it. The seed must not be 0, since shifts and exclusive ors would then
    // give 0 for ever.
    uint32_t x = 2463534242u;
    auto suivant = [&] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    for (int essai = 0; essai < 3000; ++essai) {
        Octets o = valide;
        const int changements = 1 + static_cast<int>(suivant() % 6);
        for (int k = 0; k < changements; ++k) {
            // o is never empty here: the shortest cut, at p = 0, still leaves one byte, so the
            // remainder is defined.
            const size_t p = suivant() % o.size();
            // The four kinds of damage are a random byte, a cut after p, an FF byte, which can
            // turn a length negative or very large, and an inserted byte, which shifts everything
            // behind it.
            switch (suivant() % 4) {
            case 0: o[p] = static_cast<uint8_t>(suivant()); break;
            case 1: o.resize(p + 1); break;
            case 2: o[p] = 0xFF; break;
            default: o.insert(o.begin() + static_cast<std::ptrdiff_t>(p), static_cast<uint8_t>(suivant())); break;
            }
        }
        TErreurPossedee e;
        // The base is the same in all rounds, so each read also starts from whatever the damaged
        // ones before it left.
        EXPECT_NO_THROW(e = lire(base->Controle(), o)) << essai;
    }
}

} // namespace
