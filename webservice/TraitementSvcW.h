// What answers the HTTP front end's requests: the SOAP run time over the
// table of operations, and the documents served by GET.
#pragma once

#include "webservice/DocumentsSvcW.h"
#include "webservice/RequeteHttp.h"
#include "webservice/Soap.h"
#include "webservice/TypesSoap.h"

#include <mutex>
#include <optional>

class TTraitementSvcW : public ITraitementSvcW {
public:
    // The documents of `table` (the home page, the manual, the list of
    // calls and both WSDL forms) are built once, when one is first asked
    // for: a start that serves none does not build them. The table must
    // outlive the object.
    explicit TTraitementSvcW(const TableOperationsSoap& table);

    // Chooses the message form of the answers (the table itself never
    // changes, so registering again leaves nothing behind).
    void PreparerServices(bool rpcLiteral) override;
    std::string Document(TDocumentSvcW document, bool rpcLiteral) override;
    // Runs the request through the run time; a fault of the request or a
    // refusal of the operation is written as a fault envelope. The
    // occupation figures still waiting since the base was read are computed
    // first (model/placement/SupTauxOccupation.h).
    void TraiterSoap(const TRequeteHttp& requete, std::string& reponse) override;
    // The request read from the body given up (parsed in its memory, both
    // freed once read): only the table of operations is touched.
    std::shared_ptr<TLectureAnticipee> LireSoap(const std::string& action, const std::string& typeContenu,
                                                std::string& corps) const override;
    std::string SimplifierTypesReponse(const std::string& reponse) override;
    // The operation named after the "#" of the SOAP action, or, without an
    // action, by the first element of the envelope's body.
    bool DemandeDeLecture(const TRequeteHttp& requete) const override;

    FormeMessagesSoap Forme() const { return forme_; }
    const DocumentsSvcW& Documents() const;

private:
    const TableOperationsSoap& table_;
    mutable std::once_flag documentsFaits_;
    mutable std::optional<DocumentsSvcW> documents_;
    FormeMessagesSoap forme_ = FormeMessagesSoap::Encodee;
};
