// The SOAP run time without the network: reading a request, calling the
// handler and writing the answer, for the administration port's Version and
// for an array of keys of growing size (encoded and literal answers, and
// the rewrite to plain types); generating the WSDL of the program's table.
#include "webservice/DocumentsSvcW.h"
#include "webservice/PortsSvcW.h"
#include "webservice/Soap.h"

#include <benchmark/benchmark.h>

namespace {

const std::string EnveloppeVersion =
    "<?xml version='1.0' encoding='utf-8'?>"
    "<soap-env:Envelope xmlns:soap-env=\"http://schemas.xmlsoap.org/soap/envelope/\">"
    "<soap-env:Body><ns0:Version xmlns:ns0=\"urn:QzSvcWAdmin-PortAdmin\"/></soap-env:Body></soap-env:Envelope>";

// A port with one operation that answers the array of keys it receives.
const TableOperationsSoap& TableTableaux()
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
        return t;
    }();
    return table;
}

// An encoded request carrying n keys, with types on every item.
std::string EnveloppeTableau(int n)
{
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                    "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" "
                    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:ns1=\"" +
                    std::string(NamespaceServiceSvcW) +
                    "\"><SOAP-ENV:Body><ns0:Renvoyer xmlns:ns0=\"urn:QzSvcWBanc-PortBanc\">"
                    "<ATableau xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"ns1:TQzSvcWCleMatiere[" +
                    std::to_string(n) + "]\">";
    for (int i = 0; i < n; ++i)
        s += "<item xsi:type=\"ns1:TQzSvcWCleMatiere\">" + std::to_string(i * 7 + 1) + "</item>";
    return s + "</ATableau></ns0:Renvoyer></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

void BM_Version(benchmark::State& state)
{
    const TableOperationsSoap& t = TableOperationsSvcW();
    for (auto _ : state)
        benchmark::DoNotOptimize(InvoquerSoap(t, FormeMessagesSoap::Encodee, "urn:QzSvcWAdmin-PortAdmin#Version",
                                              EnveloppeVersion));
}
BENCHMARK(BM_Version);

void BM_TableauDeCles(benchmark::State& state)
{
    const std::string corps = EnveloppeTableau(static_cast<int>(state.range(0)));
    const FormeMessagesSoap forme = state.range(1) ? FormeMessagesSoap::Litterale : FormeMessagesSoap::Encodee;
    for (auto _ : state)
        benchmark::DoNotOptimize(InvoquerSoap(TableTableaux(), forme, "", corps));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corps.size()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TableauDeCles)->ArgsProduct({{10, 1000, 100000}, {0, 1}});

void BM_SimplifierTypes(benchmark::State& state)
{
    const std::string reponse =
        InvoquerSoap(TableTableaux(), FormeMessagesSoap::Encodee, "", EnveloppeTableau(static_cast<int>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(SimplifierTypesReponse(reponse));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * reponse.size()));
}
BENCHMARK(BM_SimplifierTypes)->Arg(1000)->Arg(100000);

void BM_DocumentWsdl(benchmark::State& state)
{
    const TableOperationsSoap& t = TableOperationsSvcW();
    for (auto _ : state)
        benchmark::DoNotOptimize(DeriverWsdlLitteral(GenererDocumentWsdl(t)));
}
BENCHMARK(BM_DocumentWsdl);

} // namespace

BENCHMARK_MAIN();
