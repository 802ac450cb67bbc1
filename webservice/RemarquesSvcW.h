// The French remarks that the WSDL document carries on particular
// operations (one wsdl:documentation element each): what a caller cannot
// guess from the operation's name and types.
#pragma once

#include <string_view>
#include <vector>

class TableOperationsSoap;

struct RemarqueSvcW {
    std::string_view Operation;
    std::string_view Texte; // Windows-1252
};

// Every remark, in port order then interface order.
const std::vector<RemarqueSvcW>& RemarquesSvcW();

// Gives each declared operation its remark; a remark whose operation is not
// declared (its port not built) is left out.
void AppliquerRemarquesSvcW(TableOperationsSoap& table);
