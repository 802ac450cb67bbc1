// The whole web service as one WSDL document: eleven ports, 675 operations,
// 1,350 messages, the operations without parameters and without result,
// the French remarks, and both forms of the document read by xmllint and by
// the two SOAP client libraries of the tests.
#include "webservice/DocumentsSvcW.h"
#include "webservice/PortsSvcW.h"
#include "webservice/RemarquesSvcW.h"

#include "platform/CodePage.h"
#include "runtime/SysUtils.h"
#include "tests/support/AppelsSoap.h"
#include "tests/support/TestSupport.h"

#include <QProcess>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;

// Per port: its operations, those taking no parameter and those giving no
// result, as each port's table of operations gives them.
struct ComptePort {
    const char* Mot;
    size_t Operations;
    size_t SansParametre;
    size_t SansResultat;
};
const ComptePort ComptesPorts[] = {
    {"Matieres", 47, 2, 14},      {"ModulesCursus", 70, 4, 18}, {"Enseignants", 94, 2, 26},
    {"Diplomes", 64, 2, 17},      {"TDOptions", 89, 4, 18},     {"Etudiants", 92, 2, 29},
    {"Regroupements", 40, 2, 10}, {"Salles", 58, 2, 14},        {"Cours", 47, 3, 11},
    {"Familles", 73, 14, 20},     {"Admin", 1, 1, 0},
};

size_t CompterServiceComplet(const std::string& texte, std::string_view motif)
{
    size_t n = 0;
    for (size_t p = 0; (p = texte.find(motif, p)) != std::string::npos; p += motif.size())
        ++n;
    return n;
}

// Every port built holds the operations its table gives; a port not built
// yet holds none.
TEST(ServiceCompletSvcW, EachPortBuiltCountsItsOperationsAsItsTableGives)
{
    const TableOperationsSoap& t = TableOperationsSvcW();
    ASSERT_EQ(t.Ports().size(), std::size(ComptesPorts));
    for (size_t p = 0; p < t.Ports().size(); ++p) {
        const ComptePort& c = ComptesPorts[p];
        ASSERT_EQ(t.Ports()[p].Mot, c.Mot);
        EXPECT_EQ(NombreOperationsPrevuesSvcW[p], c.Operations) << c.Mot;
        const auto ops = t.OperationsDuPort(p);
        if (ops.empty())
            continue;
        size_t sansParametre = 0, sansResultat = 0;
        for (const OperationSoap* op : ops) {
            sansParametre += op->Parametres.empty();
            sansResultat += !op->AvecResultat;
        }
        EXPECT_EQ(ops.size(), c.Operations) << c.Mot;
        EXPECT_EQ(sansParametre, c.SansParametre) << c.Mot;
        EXPECT_EQ(sansResultat, c.SansResultat) << c.Mot;
    }
}

// Every port filled: 675 operations, 38 of them without parameters and 177
// without result.
TEST(ServiceCompletSvcW, EveryPortIsFilled)
{
    const TableOperationsSoap& t = TableOperationsSvcW();
    size_t sansParametre = 0, sansResultat = 0;
    for (const OperationSoap& op : t.Operations()) {
        sansParametre += op.Parametres.empty();
        sansResultat += !op.AvecResultat;
    }
    for (size_t p = 0; p < t.Ports().size(); ++p)
        EXPECT_EQ(t.OperationsDuPort(p).size(), ComptesPorts[p].Operations) << t.Ports()[p].Mot;
    EXPECT_EQ(t.Operations().size(), 675u);
    EXPECT_EQ(sansParametre, 38u);
    EXPECT_EQ(sansResultat, 177u);
}

// The document as served: 1,350 messages, 38 requests and 177 answers
// without part, 675 operations in the port types and in the bindings, each
// name once per place, and the 31 remarks, each on its operation.
void VerifierDocumentComplet(const std::string& wsdl)
{
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(wsdl.data(), wsdl.size()));
    pugi::xml_node def = doc.child("wsdl:definitions");
    size_t messages = 0, requetesVides = 0, reponsesVides = 0;
    for (pugi::xml_node m : def.children("wsdl:message")) {
        ++messages;
        const std::string nom = m.attribute("name").value();
        if (m.child("wsdl:part"))
            continue;
        requetesVides += nom.starts_with("Requete");
        reponsesVides += nom.starts_with("Reponse");
    }
    EXPECT_EQ(messages, 1350u);
    EXPECT_EQ(requetesVides, 38u);
    EXPECT_EQ(reponsesVides, 177u);

    std::set<std::string> noms;
    size_t operations = 0, portTypes = 0;
    std::map<std::string, std::string> remarques;
    for (pugi::xml_node pt : def.children("wsdl:portType")) {
        ++portTypes;
        for (pugi::xml_node op : pt.children("wsdl:operation")) {
            ++operations;
            noms.insert(op.attribute("name").value());
            if (pugi::xml_node d = op.child("wsdl:documentation"))
                remarques[op.attribute("name").value()] = d.text().get();
        }
    }
    EXPECT_EQ(portTypes, 11u);
    EXPECT_EQ(operations, 675u);
    EXPECT_EQ(noms.size(), 675u); // unique across all ports
    size_t liees = 0;
    for (pugi::xml_node b : def.children("wsdl:binding"))
        for (pugi::xml_node op : b.children("wsdl:operation"))
            liees += noms.count(op.attribute("name").value());
    EXPECT_EQ(liees, 675u);

    EXPECT_EQ(CompterServiceComplet(wsdl, "<wsdl:documentation>"), 31u);
    EXPECT_EQ(remarques.size(), 31u);
    for (const RemarqueSvcW& r : RemarquesSvcW()) {
        auto it = remarques.find(std::string(r.Operation));
        ASSERT_NE(it, remarques.end()) << r.Operation;
        // pugixml gives UTF-8; the remark is held in Windows-1252.
        EXPECT_EQ(it->second, platform::windows1252ToUtf8(r.Texte)) << r.Operation;
    }
}

TEST(ServiceCompletSvcW, BothFormsOfTheWsdlHoldTheWholeService)
{
    const TableOperationsSoap& t = TableOperationsSvcW();
    const DocumentsSvcW d = ChargerDocumentsSvcW(t);
    VerifierDocumentComplet(d.DocumentWsdlEncode);
    VerifierDocumentComplet(d.DocumentWsdlLiteral);
    EXPECT_EQ(CompterServiceComplet(d.DocumentWsdlEncode, "use=\"encoded\""), 1350u);
    EXPECT_EQ(CompterServiceComplet(d.DocumentWsdlLiteral, "use=\"literal\""), 1350u);
}

// Every remark names an operation of the whole service, once, and says
// something.
TEST(ServiceCompletSvcW, RemarksNameOperationsOfTheService)
{
    const TableOperationsSoap& t = TableOperationsSvcW();
    std::set<std::string_view> vues;
    for (const RemarqueSvcW& r : RemarquesSvcW()) {
        EXPECT_TRUE(vues.insert(r.Operation).second) << r.Operation;
        EXPECT_FALSE(r.Texte.empty()) << r.Operation;
        const OperationSoap* op = t.Chercher(r.Operation);
        ASSERT_NE(op, nullptr) << r.Operation;
        EXPECT_EQ(op->Remarque, r.Texte);
    }
    EXPECT_EQ(vues.size(), 31u);
}

// The two documents as "/wsdl" serves them, in files.
struct FichiersWsdl {
    qztest::TempDir dossier;
    fs::path Encode, Litteral;
    FichiersWsdl()
    {
        const DocumentsSvcW d = ChargerDocumentsSvcW(TableOperationsSvcW());
        Encode = dossier.path() / "encode.wsdl";
        Litteral = dossier.path() / "litteral.wsdl";
        std::ofstream(Encode, std::ios::binary) << StringReplaceAll(d.DocumentWsdlEncode, "{RequestHost}", "127.0.0.1:8080");
        std::ofstream(Litteral, std::ios::binary)
            << StringReplaceAll(d.DocumentWsdlLiteral, "{RequestHost}", "127.0.0.1:8080");
    }
};

struct SortieProgramme {
    int Code = -1;
    std::string Sortie, Erreurs;
};

SortieProgramme Executer(const QString& programme, const QStringList& arguments)
{
    QProcess p;
    p.start(programme, arguments);
    SortieProgramme s;
    if (!p.waitForStarted(qztest::DelaiGardeMs) || !p.waitForFinished(qztest::DelaiGardeMs)) {
        s.Erreurs = "did not run: " + programme.toStdString();
        return s;
    }
    s.Code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    s.Sortie = p.readAllStandardOutput().toStdString();
    s.Erreurs = p.readAllStandardError().toStdString();
    return s;
}

TEST(ServiceCompletSvcW, XmllintFindsBothFormsWellFormed)
{
    if (!fs::exists("/usr/bin/xmllint"))
        GTEST_SKIP() << "xmllint is not installed (scripts/install-deps)";
    FichiersWsdl f;
    for (const fs::path& chemin : {f.Encode, f.Litteral}) {
        const SortieProgramme s = Executer("/usr/bin/xmllint", {"--noout", QString::fromStdString(chemin.string())});
        EXPECT_EQ(s.Code, 0) << chemin << "\n" << s.Erreurs;
        EXPECT_EQ(s.Erreurs, "") << chemin;
    }
}

// zeep and suds load both forms and find, for every port of the two
// services, exactly the operations of the table.
TEST(ServiceCompletSvcW, ZeepAndSudsLoadBothFormsWithEveryOperation)
{
    if (!qztest::ClientsSoapDisponibles())
        GTEST_SKIP() << "python3 with zeep and suds is not installed (scripts/install-deps)";
    const TableOperationsSoap& t = TableOperationsSvcW();
    std::string attendu;
    std::vector<std::string> lignes;
    for (const PortSoap& port : t.Ports()) {
        std::vector<std::string> ops;
        for (const OperationSoap* op : t.OperationsDuPort(&port - t.Ports().data()))
            ops.push_back(op->Nom);
        std::sort(ops.begin(), ops.end());
        std::string ligne = "Port" + port.Mot + " ";
        for (size_t i = 0; i < ops.size(); ++i)
            ligne += (i > 0 ? "," : "") + ops[i];
        lignes.push_back(ligne);
    }
    std::sort(lignes.begin(), lignes.end());
    for (const std::string& l : lignes)
        attendu += l + "\n";

    FichiersWsdl f;
    const std::string support = (qztest::sourceDir() / "tests" / "support").string();
    for (const char* client : {"zeep", "suds"})
        for (const fs::path& chemin : {f.Encode, f.Litteral}) {
            const SortieProgramme s =
                Executer("/usr/bin/python3", {QString::fromStdString(support + "/charger_wsdl.py"), client,
                                              QString::fromStdString(chemin.string()),
                                              QString::fromStdString((qztest::sourceDir() / "docs" / "soap-encoding.xsd").string())});
            ASSERT_EQ(s.Code, 0) << client << " " << chemin << "\n" << s.Erreurs;
            EXPECT_EQ(s.Sortie, attendu) << client << " " << chemin;
        }
}

} // namespace
