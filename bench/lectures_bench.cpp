// What the web service's reads by a key cost against the size of their
// answer: every operation of the program's table that only reads and takes
// one key (then, for some, dates or a text), and the enumerations (no
// parameter, an array answered) beside them, called the way a caller's
// request is run (InvoquerSoap: the envelope read, the operation run, the
// answer written), on a generated base read into the model as the web
// service reads it (bench/BaseGeneree.h).
//
// For each operation, keys of its entity spread over the whole table (up to
// --keys, taken from the parameterless enumerations of that key type) are
// called in turn for at least --ms milliseconds; dates span the base's
// year, a text is empty. Printed per operation: the calls made, the mean
// answer (items of its array, bytes of the envelope), the mean time of a
// call and that time per kilobyte of answer, heaviest per kilobyte first.
// A read that walks a whole table to answer a few items stands at the top.
//
//   lectures_bench [--profile=demo|school|university] [--ms=N] [--keys=N] [--filter=TEXT]
//
// --filter keeps the operations whose name holds TEXT (several: separated
// by commas).
#include "bench/BaseGeneree.h"
#include "model/placement/SupTauxOccupation.h"
#include "model/settings/SupParametre.h"
#include "webservice/PortsSvcW.h"
#include "webservice/Soap.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

struct Options {
    double ms = 100;
    std::size_t cles = 40;
    std::vector<std::string> filtres;
};

Options& Reglages()
{
    static Options o;
    return o;
}

std::string Enveloppe(const TableOperationsSoap& table, const OperationSoap& op, const std::string& parametres)
{
    const std::string& ns = table.PortDe(op).Namespace;
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">"
           "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
           "<NS1:" + op.Nom + " xmlns:NS1=\"" + ns + "\">" + parametres + "</NS1:" + op.Nom +
           "></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

std::size_t Occurrences(const std::string& texte, const char* motif)
{
    std::size_t n = 0;
    for (std::size_t p = texte.find(motif); p != std::string::npos; p = texte.find(motif, p + 1))
        ++n;
    return n;
}

// The keys of each key type: what the parameterless enumerations answer.
std::map<TypeScalaireSoap, std::vector<uint32_t>> ClesParType(const TableOperationsSoap& table)
{
    std::map<TypeScalaireSoap, std::set<uint32_t>> ensembles;
    for (const OperationSoap& op : table.Operations()) {
        if (!op.Parametres.empty() || !OperationDeLecture(op) || !op.Resultat.Tableau ||
            !EstTypeCle(op.Resultat.Scalaire))
            continue;
        ArgumentsSoap aucun;
        const ValeurSoap v = op.Gestionnaire(aucun);
        if (const auto* cles = std::get_if<std::vector<uint32_t>>(&v))
            ensembles[op.Resultat.Scalaire].insert(cles->begin(), cles->end());
    }
    std::map<TypeScalaireSoap, std::vector<uint32_t>> r;
    for (const auto& [type, cles] : ensembles)
        r[type] = {cles.begin(), cles.end()};
    return r;
}

// Up to n keys spread evenly over `cles`.
std::vector<uint32_t> Echantillon(const std::vector<uint32_t>& cles, std::size_t n)
{
    if (cles.size() <= n)
        return cles;
    std::vector<uint32_t> r;
    for (std::size_t i = 0; i < n; ++i)
        r.push_back(cles[i * cles.size() / n]);
    return r;
}

struct Mesure {
    std::string nom;
    std::size_t appels = 0;
    double items = 0, octets = 0, us = 0; // means per call
    std::size_t fautes = 0;
};

bool Retenue(const std::string& nom)
{
    if (Reglages().filtres.empty())
        return true;
    for (const std::string& f : Reglages().filtres)
        if (nom.find(f) != std::string::npos)
            return true;
    return false;
}

void Mesurer(const std::string& profil)
{
    AssurerTauxOccupation();
    const TableOperationsSoap& table = TableOperationsSvcW();
    const auto cles = ClesParType(table);
    const TDateTime premiere = ParametresBase().PremiereDate;
    const std::string date1 = FormatDateTime("yyyy-mm-dd", premiere);
    const std::string date2 = FormatDateTime("yyyy-mm-dd", premiere + 363);

    std::vector<Mesure> mesures;
    std::string reponse;
    for (const OperationSoap& op : table.Operations()) {
        if (!OperationDeLecture(op) || !Retenue(op.Nom))
            continue;
        const std::string action = ActionSoap(table, op);
        std::vector<std::string> corps;
        if (op.Parametres.empty()) {
            // An enumeration: for comparison, what walking a table costs.
            if (!op.Resultat.Tableau)
                continue;
            corps.push_back(Enveloppe(table, op, ""));
        } else if (op.Parametres[0].Type.Tableau || !EstTypeCle(op.Parametres[0].Type.Scalaire))
            continue;
        // The parameters after the key: dates over the year, an empty text.
        std::string suite;
        bool possible = true;
        int dates = 0;
        for (std::size_t i = 1; i < op.Parametres.size(); ++i) {
            const ParametreSoap& p = op.Parametres[i];
            if (p.Type == Scalaire(TypeScalaireSoap::Date))
                suite += "<" + p.Nom + ">" + (dates++ == 0 ? date1 : date2) + "</" + p.Nom + ">";
            else if (p.Type == Scalaire(TypeScalaireSoap::Chaine))
                suite += "<" + p.Nom + "></" + p.Nom + ">";
            else
                possible = false;
        }
        if (!possible)
            continue;
        if (!op.Parametres.empty()) {
            const auto trouvees = cles.find(op.Parametres[0].Type.Scalaire);
            if (trouvees == cles.end() || trouvees->second.empty())
                continue;
            for (uint32_t cle : Echantillon(trouvees->second, Reglages().cles))
            corps.push_back(Enveloppe(table, op,
                                      "<" + op.Parametres[0].Nom + ">" + std::to_string(cle) + "</" +
                                          op.Parametres[0].Nom + ">" + suite));
        }
        Mesure m;
        m.nom = op.Nom;
        double items = 0, octets = 0;
        // One round untimed: the answers' sizes, and the first touches.
        for (const std::string& c : corps) {
            InvoquerSoap(table, FormeMessagesSoap::Encodee, action, c, reponse);
            items += static_cast<double>(Occurrences(reponse, "<item"));
            octets += static_cast<double>(reponse.size());
            m.fautes += reponse.find("<faultcode>") != std::string::npos ? 1 : 0;
        }
        m.items = items / static_cast<double>(corps.size());
        m.octets = octets / static_cast<double>(corps.size());
        const auto debut = std::chrono::steady_clock::now();
        double ecoule = 0;
        while (ecoule < Reglages().ms) {
            for (const std::string& c : corps)
                InvoquerSoap(table, FormeMessagesSoap::Encodee, action, c, reponse);
            m.appels += corps.size();
            ecoule = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - debut).count();
        }
        m.us = ecoule * 1000 / static_cast<double>(m.appels);
        mesures.push_back(m);
    }
    std::sort(mesures.begin(), mesures.end(), [](const Mesure& a, const Mesure& b) {
        return a.us / a.octets > b.us / b.octets;
    });
    std::printf("profile %s: %zu reads, up to %zu keys each, %.0f ms each\n", profil.c_str(),
                mesures.size(), Reglages().cles, Reglages().ms);
    std::printf("%-48s %8s %10s %10s %10s %12s %7s\n", "operation", "calls", "items", "bytes", "us/call",
                "us/kB answer", "faults");
    for (const Mesure& m : mesures)
        std::printf("%-48s %8zu %10.1f %10.0f %10.2f %12.3f %7zu\n", m.nom.c_str(), m.appels, m.items, m.octets, m.us,
                    m.us * 1000 / m.octets, m.fautes);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> reste;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--ms=", 5) == 0)
            Reglages().ms = std::atof(argv[i] + 5);
        else if (std::strncmp(argv[i], "--keys=", 7) == 0)
            Reglages().cles = std::strtoul(argv[i] + 7, nullptr, 10);
        else if (std::strncmp(argv[i], "--filter=", 9) == 0) {
            std::string f = argv[i] + 9;
            for (std::size_t p = 0; p <= f.size();) {
                const std::size_t q = std::min(f.find(',', p), f.size());
                if (q > p)
                    Reglages().filtres.push_back(f.substr(p, q - p));
                p = q + 1;
            }
        } else
            reste.push_back(argv[i]);
    }
    return benchbase::AvecBaseGeneree("lectures_bench", static_cast<int>(reste.size()), reste.data(), Mesurer);
}
