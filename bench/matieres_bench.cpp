// The per-call CPU cost of the subjects port's ToutesLesMatieres without the
// network: reading the request envelope, finding the operation, walking the
// subject table and writing the answer's array of keys (InvoquerSoap, what
// the web service runs for each POST), in the encoded and the literal form.
//
// The model holds a base read as the web service reads it, from the whole
// stream the loopback data server would send (built here in process, no
// socket): first the demo sample (tools/loopback/demo.seed, 100 subjects
// besides the empty one), then a generated seed with many more subjects.
//
//   matieres_bench [--records=N] [benchmark options]
//
// --records (default 100000) sizes the generated seed; its subjects are
// about a sixth of it.
#include "dataclient/ApplicationNetlib.h"
#include "model/tables/SupMatiere.h"
#include "model/SupNetBase.h"
#include "platform/MessageLoop.h"
#include "shell/ModulesProgramme.h"
#include "tools/loopback/BaseStream.h"
#include "tools/loopback/Seed.h"
#include "tools/loopback/SeedGenerator.h"
#include "webservice/PortsSvcW.h"
#include "webservice/Soap.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* Action = "urn:QzSvcWDonnees-PortMatieres#ToutesLesMatieres";

// The request as SOAP clients send it: envelope, encoding style, an empty
// element for the operation.
const std::string EnveloppeToutesLesMatieres =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">"
    "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
    "<NS1:ToutesLesMatieres xmlns:NS1=\"urn:QzSvcWDonnees-PortMatieres\"/>"
    "</SOAP-ENV:Body></SOAP-ENV:Envelope>";

class ApplicationModele : public TApplicationNetlib {
protected:
    std::unique_ptr<TNetBase> CreerBase() override { return CreerSupNetBase(); }
};

std::size_t Occurrences(const std::string& texte, const char* motif)
{
    std::size_t n = 0;
    for (std::size_t p = texte.find(motif); p != std::string::npos; p = texte.find(motif, p + 1))
        ++n;
    return n;
}

// The bases measured, read into the model when a benchmark first needs
// them: one base at a time, the last one read stays.
struct Bases {
    TSupNetBase* base = nullptr;
    std::size_t records = 100000; // of the generated seed
    std::string courante;
    std::size_t attendues = 0;    // subjects besides the empty one

    // Reads `nom` ("demo" or "generated") unless it is the base in the
    // model; false with a message on failure.
    bool Charger(const std::string& nom, std::string& erreur)
    {
        if (nom == courante)
            return true;
        courante.clear();
        loopback::Seed seed;
        if (nom == "demo" ? !loopback::loadSeed(QZ_DEMO_SEED, seed, erreur)
                          : !loopback::parseSeed(loopback::generateSeed({records, 1}).text, seed, erreur))
            return false;
        const std::vector<std::uint8_t> flux = loopback::seededBaseImage(seed);
        if (!base->OuvrirBase(flux, erreur) || !erreur.empty()) {
            erreur = "the base was not read: " + erreur;
            return false;
        }
        courante = nom;
        // The answer lists every subject but the empty one.
        attendues = TableMatiere().Nombre() - (MatiereVide() != 0 ? 1 : 0);
        return true;
    }
};

Bases& LesBases()
{
    static Bases b;
    return b;
}

void ToutesLesMatieres(benchmark::State& state, const std::string& nomBase, FormeMessagesSoap forme)
{
    std::string erreur;
    if (!LesBases().Charger(nomBase, erreur)) {
        state.SkipWithError(erreur.c_str());
        return;
    }
    const TableOperationsSoap& table = TableOperationsSvcW();
    // One answer checked before the loop: a fault or a short array would
    // measure something else.
    const std::string premiere = InvoquerSoap(table, forme, Action, EnveloppeToutesLesMatieres);
    const std::size_t cles = Occurrences(premiere, "<item");
    if (cles != LesBases().attendues || premiere.find("Fault") != std::string::npos) {
        state.SkipWithError(("the answer holds " + std::to_string(cles) + " keys, not " +
                             std::to_string(LesBases().attendues))
                                .c_str());
        return;
    }
    for (auto _ : state) {
        std::string reponse = InvoquerSoap(table, forme, Action, EnveloppeToutesLesMatieres);
        benchmark::DoNotOptimize(reponse.data());
    }
    state.counters["keys"] = static_cast<double>(cles);
    state.counters["answer_bytes"] = static_cast<double>(premiere.size());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * cles));
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--records=", 10) == 0)
            LesBases().records = std::strtoul(argv[i] + 10, nullptr, 10);
        else
            arguments.push_back(argv[i]);
    }
    int n = static_cast<int>(arguments.size());
    benchmark::Initialize(&n, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(n, arguments.data()))
        return 1;

    platform::MessageLoop::createApplication({"matieres_bench"}, platform::ApplicationKind::Headless);
    InitialiserModulesProgramme();
    {
        ApplicationModele app;
        IndiceBaseCourante() = 0;
        LesBases().base = dynamic_cast<TSupNetBase*>(BaseReseauParIndex(0));
        if (!LesBases().base) {
            std::fprintf(stderr, "matieres_bench: no model base\n");
            return 1;
        }
        const std::string generee = "generated" + std::to_string(LesBases().records);
        for (const std::string& nom : {std::string("demo"), std::string("generated")})
            for (const FormeMessagesSoap forme : {FormeMessagesSoap::Encodee, FormeMessagesSoap::Litterale})
                benchmark::RegisterBenchmark(
                    ("ToutesLesMatieres/" + (nom == "demo" ? nom : generee) +
                     (forme == FormeMessagesSoap::Encodee ? "/encoded" : "/literal"))
                        .c_str(),
                    [nom, forme](benchmark::State& s) { ToutesLesMatieres(s, nom, forme); });
        benchmark::RunSpecifiedBenchmarks();
        if (LesBases().base->BaseLue)
            LesBases().base->FermerBase();
    }
    FinaliserModulesProgramme();
    benchmark::Shutdown();
    return 0;
}
