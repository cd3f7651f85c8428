#pragma once

#include "ParameterKinds.h"

// The operator's own input settings of XT_YHCS00 (keys compared with case): the look-up edits, the input method and the tool bar; loaded with the others after each login.
// X(parameter name, value, kind, default, quirks), as in ParameterKinds.h.
#define HIS_OPERATOR_LOOKUP_SETTINGS(X) \
    X("HZSRF0", imeName, Trimmed, "", 0) /* Chinese input method the operator chose for name and address edits */ \
    X("FZSRF0", lookupMethodName, Trimmed, "", 0) /* field the look-up edit searches: 编码, 名称, 拼音码 or 五笔码 */ \
    X("XSTBAR", showToolbar, Trimmed, "", 0) /* Y: show the main window's tool bar */ \
    X("RTNRUM", lookupRecordCount, Integer, 10, 0) /* number of rows a look-up edit returns */ \
    X("IPTDRT", lookupMatchMode, Trimmed, "", 0) /* look-up matching: Y prefix, N anywhere, X characters in order */

namespace his::session {

struct OperatorLookupSettings {
    HIS_OPERATOR_LOOKUP_SETTINGS(HIS_DECLARE_PARAMETER)

    bool operator==(const OperatorLookupSettings&) const = default;
};

} // namespace his::session
