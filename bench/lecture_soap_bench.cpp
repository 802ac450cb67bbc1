// What reading a request costs the SOAP run time alone (no network, no
// model): a small call (the document road), arrays of 1000 keys (about
// 45 KB, the document road) and 100000 keys (read straight from the text),
// and a text of 1 MB (read straight from the text, decoded over the body).
// Built with the project's benchmarks, or on its own over the run time's
// sources, which lets two versions of them be compared in one session:
//
//   g++ -std=c++20 -O2 -DNDEBUG -I. bench/lecture_soap_bench.cpp webservice/Soap.cpp
//       webservice/XmlBienForme.cpp webservice/TypesSoap.cpp platform/CodePage.cpp
//       platform/UsAsciiBestFit.cpp runtime/SysUtils.cpp -lpugixml -lbenchmark -lpthread
// (one command).
//
// On a shared machine, where times move from run to run, "compter <cas>
// <n>" (cas: petit, 1000, 100000, texte) runs one case n times and nothing
// else, for a count of instructions (valgrind --tool=callgrind).
#include "webservice/Soap.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const TableOperationsSoap& TableBanc()
{
    static const TableOperationsSoap table = [] {
        TableOperationsSoap t;
        PortSoap p;
        p.Interface = "IQzSvcWBanc";
        p.Mot = "Banc";
        p.Namespace = "urn:QzSvcWBanc-PortBanc";
        size_t port = t.AjouterPort(p);
        OperationSoap op;
        op.Port = port;
        op.Nom = "Renvoyer";
        op.Parametres = {{"ATableau", TableauDe(TypeScalaireSoap::CleMatiere)}};
        op.AvecResultat = true;
        op.Resultat = TableauDe(TypeScalaireSoap::CleMatiere);
        op.Gestionnaire = [](const ArgumentsSoap& a) -> ValeurSoap { return ArgCardinaux(a, 0); };
        t.AjouterOperation(op);
        OperationSoap creer;
        creer.Port = port;
        creer.Nom = "CreerMatiere";
        creer.Parametres = {{"ALibelle", Scalaire(TypeScalaireSoap::Chaine)}, {"ACode", Scalaire(TypeScalaireSoap::Chaine)}};
        creer.AvecResultat = true;
        creer.Resultat = Scalaire(TypeScalaireSoap::CleMatiere);
        creer.Gestionnaire = [](const ArgumentsSoap& a) -> ValeurSoap { return uint32_t{1}; };
        t.AjouterOperation(creer);
        return t;
    }();
    return table;
}

const std::string kEntete = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                            "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                            "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" "
                            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                            "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                            "xmlns:ns1=\"http://www.ostral-logiciels.fr/quarzel/QzSvcWTypes\"><SOAP-ENV:Body>";

std::string EnveloppeTableau(int n)
{
    std::string s = kEntete + "<ns0:Renvoyer xmlns:ns0=\"urn:QzSvcWBanc-PortBanc\">"
                              "<ATableau xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"ns1:TQzSvcWCleMatiere[" +
                    std::to_string(n) + "]\">";
    for (int i = 0; i < n; ++i)
        s += "<item xsi:type=\"ns1:TQzSvcWCleMatiere\">" + std::to_string(i * 7 + 1) + "</item>";
    return s + "</ATableau></ns0:Renvoyer></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

std::string EnveloppeCreer(const std::string& libelle)
{
    return kEntete + "<ns0:CreerMatiere xmlns:ns0=\"urn:QzSvcWBanc-PortBanc\" "
                     "SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
                     "<ALibelle xsi:type=\"xsd:string\">" + libelle + "</ALibelle><ACode xsi:type=\"xsd:string\">MA</ACode>"
                     "</ns0:CreerMatiere></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// A small call, as most are: the document road.
void BM_PetitAppel(benchmark::State& state)
{
    const std::string corps = EnveloppeCreer("Math&#233;matiques &amp; sciences");
    std::string reponse;
    for (auto _ : state) {
        InvoquerSoap(TableBanc(), FormeMessagesSoap::Encodee, "", std::string(corps), reponse);
        benchmark::DoNotOptimize(reponse);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corps.size()));
}
BENCHMARK(BM_PetitAppel);

// Arrays of keys: 1000 (about 45 KB, the document road), 100000 (the
// text's road).
void BM_LectureTableau(benchmark::State& state)
{
    const std::string corps = EnveloppeTableau(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(LireRequeteSoapOuFaute(TableBanc(), "", std::string(corps)));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corps.size()));
}
BENCHMARK(BM_LectureTableau)->Arg(1000)->Arg(100000);

// A large text: the text's road, decoded over the body.
void BM_LectureGrandTexte(benchmark::State& state)
{
    std::string texte;
    while (texte.size() < 1000000)
        texte += "ligne de texte &amp; \xC3\xA9t\xC3\xA9\n";
    const std::string corps = EnveloppeCreer(texte);
    for (auto _ : state)
        benchmark::DoNotOptimize(LireRequeteSoapOuFaute(TableBanc(), "", std::string(corps)));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corps.size()));
}
BENCHMARK(BM_LectureGrandTexte);

} // namespace

int main(int argc, char** argv)
{
    // "compter <cas> <n>": the case run n times, for a count of instructions.
    if (argc == 4 && std::string(argv[1]) == "compter") {
        const std::string cas = argv[2];
        const int n = std::stoi(argv[3]);
        std::string texte;
        while (texte.size() < 1000000)
            texte += "ligne de texte &amp; \xC3\xA9t\xC3\xA9\n";
        const std::string corps = cas == "petit" ? EnveloppeCreer("Math&#233;matiques &amp; sciences")
                                  : cas == "1000" ? EnveloppeTableau(1000)
                                  : cas == "100000" ? EnveloppeTableau(100000)
                                                    : EnveloppeCreer(texte);
        std::string reponse;
        for (int i = 0; i < n; ++i)
            InvoquerSoap(TableBanc(), FormeMessagesSoap::Encodee, "", std::string(corps), reponse);
        return reponse.empty();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
