/*
 * Runs SOAP calls against one table of operations and serves the documents built from that same
 * table. A call arrives either in two steps, LireSoap parsing the body and TraiterSoap running the
 * result, or in one, TraiterSoap doing both. The message form set by PreparerServices is read at
 * each run, so it affects only the calls run after it.
 */
#include "webservice/TraitementSvcW.h"

#include "model/placement/SupTauxOccupation.h"

#include <pugixml.hpp>

#include <string_view>

namespace {

// Carries a parsed request from LireSoap to TraiterSoap, which recovers it from the base type by
// dynamic_cast.
struct LectureSoapSvcW : TLectureAnticipee {
    LectureSoap Lecture;
};

} // namespace

TTraitementSvcW::TTraitementSvcW(const TableOperationsSoap& table) : table_(table) {}

const DocumentsSvcW& TTraitementSvcW::Documents() const
{
    // Simultaneous first callers wait for a single build. If it throws, the flag stays unset and
    // the next caller tries again.
    std::call_once(documentsFaits_, [this] { documents_ = ChargerDocumentsSvcW(table_); });
    return *documents_;
}

void TTraitementSvcW::PreparerServices(bool rpcLiteral)
{
    forme_ = rpcLiteral ? FormeMessagesSoap::Litterale : FormeMessagesSoap::Encodee;
}

std::string TTraitementSvcW::Document(TDocumentSvcW document, bool rpcLiteral)
{
    const DocumentsSvcW& documents = Documents();
    switch (document) {
    case TDocumentSvcW::Wsdl:
        return rpcLiteral ? documents.DocumentWsdlLiteral : documents.DocumentWsdlEncode;
    case TDocumentSvcW::Manuel:
        return documents.PageManuel;
    case TDocumentSvcW::Appels:
        return documents.PageAppels;
    default:
        return documents.PageAccueil;
    }
}

void TTraitementSvcW::TraiterSoap(const TRequeteHttp& requete, std::string& reponse)
{
    // The occupation figures still waiting since the base was read are
    // computed before any operation reads them or changes what they are
    // computed from.
    AssurerTauxOccupation();
    // The cast gives null when nothing was read ahead, and the raw body is then parsed below. The
    // reading is moved from, so it can be run only once.
    if (auto* lue = dynamic_cast<LectureSoapSvcW*>(requete.Lecture.get())) {
        ExecuterRequeteSoap(table_, forme_, std::move(lue->Lecture), reponse);
        return;
    }
    InvoquerSoap(table_, forme_, requete.SoapAction, std::string(requete.Corps), reponse,
                 JeuCaracteresContenu(requete.Entete("Content-Type").value_or(std::string())));
}

std::shared_ptr<TLectureAnticipee> TTraitementSvcW::LireSoap(const std::string& action, const std::string& typeContenu,
                                                             std::string& corps) const
{
    auto lue = std::make_shared<LectureSoapSvcW>();
    lue->Lecture = LireRequeteSoapOuFaute(table_, action, std::move(corps), JeuCaracteresContenu(typeContenu));
    // A moved-from string has no promised content; this leaves the caller's body empty for
    // certain.
    corps = std::string();
    return lue;
}

std::string TTraitementSvcW::SimplifierTypesReponse(const std::string& reponse)
{
    // Without the leading :: the method would call itself endlessly.
    return ::SimplifierTypesReponse(reponse);
}

bool TTraitementSvcW::DemandeDeLecture(const TRequeteHttp& requete) const
{
    const auto sansPrefixe = [](std::string_view nom) {
        const auto deuxPoints = nom.find(':');
        return deuxPoints == std::string_view::npos ? nom : nom.substr(deuxPoints + 1);
    };
    std::string_view nom;
    // Owns the name found in the body: nom is only a view, and the parsed document's memory is
    // gone once the else block ends.
    std::string nomCorps;
    if (const auto diese = requete.SoapAction.rfind('#'); diese != std::string::npos) {
        nom = std::string_view(requete.SoapAction).substr(diese + 1);
    } else {
        pugi::xml_document document;
        if (!document.load_buffer(requete.Corps.data(), requete.Corps.size()))
            return false;
        for (pugi::xml_node n : document.document_element().children()) {
            if (n.type() != pugi::node_element || sansPrefixe(n.name()) != "Body")
                continue;
            for (pugi::xml_node appel : n.children())
                if (appel.type() == pugi::node_element) {
                    nomCorps = sansPrefixe(appel.name());
                    break;
                }
            break;
        }
        nom = nomCorps;
    }
    const OperationSoap* op = table_.Chercher(nom);
    // An unknown name answers false, as does a body that cannot be parsed.
    return op && OperationDeLecture(*op);
}
