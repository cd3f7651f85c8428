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
        "TfrmMZSF_FYBD00_RBB000", "TfrmMZSF_JKXXCX_PYYB",
        "TfrmMZSF_MZCSSRBB",
        "TfrmMZSF_MZYNZJ_TJ0000",
        "TfrmMZSF_SRFH00_TJ0000",
        "TfrmMZSF_TYDWFY_BB", "TfrmMZSF_TYDWFY_MXBB",
        "TfrmMZSF_XEXMFYHZXX",
        "TfrmMZSF_YJJSK_TJ0000",
        "TfrmMZSF_YSGZL0",
        "TfrmMZSF_YSGZL0_TJ0000",
        "TfrmMZSF_ZGJSYL_TJ0000",
        "TfrmMZSF_ysdnsyqktj",
        "TfrmZYSF_BB_JSBRFY",
        "TfrmZYSF_FYYHTJ",
        "TfrmZYSF_SRCUBE_FX0000",
        "TfrmZYSF_YLXM00_JH0000", "TfrmZYSF_ZYBRFY_TJ0000"};
    return classes;
}

} // namespace his::shell
