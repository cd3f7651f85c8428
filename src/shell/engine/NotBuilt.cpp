#include "shell/engine/Commands.h"

namespace his::shell {

// Kept in one place so a window that gets built leaves this list in the same change that
// registers it; a test fails on a command whose window is neither registered nor listed here.
const QStringList& notBuiltWindowClasses()
{
    static const QStringList classes = {
        "TFrmMZSF_BJBRFYHZBB",
        "TFrmMZSF_MZZKGH_TJ0000",
        "TFrmMZSF_YLFYKZQK",
        "TFrmMZSF_YYQKB",
        "TFrmZYSF_TJ_BYLXBRTJBR", "TFrmZYSF_TJ_BYWSZLTJBR",
        "TfrmMZSF_BRJSCX",
        "TfrmMZSF_FHLJCYBJSD", "TfrmMZSF_FHXMFYHZXX",
        "TfrmMZSF_MZCSSRBB",
        "TfrmMZSF_MZYNZJ_TJ0000",
        "TfrmMZSF_PYJMMMXMFYHZXX", "TfrmMZSF_PYJMMTXMFYHZXX",
        "TfrmMZSF_PYJMYBJSD",
        "TfrmMZSF_YJJSK_TJ0000",
        "TfrmMZSF_YSGZL0",
        "TfrmMZSF_YSGZL0_TJ0000",
        "TfrmMZSF_ZGJSYL_TJ0000",
        "TfrmMZSF_ysdnsyqktj",
        "TfrmZYSF_BB_JSBRFY"};
    return classes;
}

} // namespace his::shell
