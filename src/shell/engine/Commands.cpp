/*
 * Holds the program's commands as one table, built on first use and left unchanged afterwards. A
 * small builder appends a row for a menu entry or for an action without one, and chained calls
 * then complete that row with setup calls, keys, flags or a handler. Row order is menu order, and
 * it also decides which row findCommand returns when an action stands in two menus. findCommand
 * indexes the table by lower-case action name and hands out pointers into it. The texts given to
 * menu() have to agree with topLevelMenus().
 */
#include "shell/engine/Commands.h"

#include <QHash>

namespace his::shell {

namespace {

// Builds the rows in menu order; each modifier changes the row added last.
class Builder {
public:
    // Public so that buildTable can reserve the space and move the finished rows out.
    std::vector<CommandDef> rows;

    // Applies to the e() rows that follow, up to the next menu(); action() rows do not take it.
    void menu(const char* top) { m_top = QString::fromUtf8(top); }
    // path: the entry's caption, after its submenu captions joined by "›".
    Builder& e(const char* path, const char* action, const char* windowClass, OpenHow how)
    {
        CommandDef d;
        // For the path "门诊就诊卡处理›就诊卡信息查询" under "就诊卡(&K)", split gives two parts; the last becomes
        // the caption and menuPath ends as "就诊卡(&K)", "门诊就诊卡处理". A path without "›" leaves just
        // the top menu. A caption therefore cannot contain "›" itself.
        d.menuPath = QString::fromUtf8(path).split(QStringLiteral("›"));
        d.caption = d.menuPath.takeLast();
        d.menuPath.prepend(m_top);
        d.action = QString::fromUtf8(action);
        // Rows without an action get no hint here; hint() can still set one, as it runs later.
        d.hint = d.action.isEmpty() ? QString() : d.caption;
        d.windowClass = QString::fromUtf8(windowClass);
        d.how = how;
        rows.push_back(std::move(d));
        return *this;
    }
    // An action no menu entry carries.
    Builder& action(const char* action, const char* caption, const char* windowClass, OpenHow how)
    {
        // menuPath stays empty, which sets these rows apart from menu entries, whose path holds at
        // least the top menu. The hint is the caption even if the action were empty.
        CommandDef d;
        d.action = QString::fromUtf8(action);
        d.caption = QString::fromUtf8(caption);
        d.hint = d.caption;
        d.windowClass = QString::fromUtf8(windowClass);
        d.how = how;
        rows.push_back(std::move(d));
        return *this;
    }
    // Appends in the order given, and a second setup() on the same row would add to the first
    // list, not replace it. An entry is a name, with its argument after a colon where it has one.
    Builder& setup(std::initializer_list<const char*> calls)
    {
        for (const char* c : calls)
            last().setup << QString::fromUtf8(c);
        return *this;
    }
    Builder& key(const char* k) { last().key = QString::fromUtf8(k); return *this; }
    // Sets the key as key() does and marks it with the ownKey flag; a later key() on the row would
    // change the key but leave the flag set.
    Builder& ownKey(const char* k) { key(k); last().ownKey = true; return *this; }
    // Replaces the hint e() derived from the caption, for entries whose two texts differ.
    Builder& hint(const char* h) { last().hint = QString::fromUtf8(h); return *this; }
    Builder& picture(int index) { last().picture = index; return *this; }
    Builder& reset() { last().displayReset = true; return *this; }
    Builder& closeReg() { last().closeRegistrationFirst = true; return *this; }
    Builder& sep() { last().separatorBefore = true; return *this; }
    Builder& handler(Handler h) { last().handler = h; return *this; }
    Builder& hiddenAtStart() { last().hiddenAtStart = true; return *this; }
    Builder& choice(CommandChoice c) { last().choice = std::move(c); return *this; }
    // Sets both fields, so the row ends as Special even if e() was given another way of opening.
    // The row itself stays in the table and findCommand still finds its action.
    Builder& nothing() { last().handler = Handler::Nothing; last().how = OpenHow::Special; return *this; }

private:
    // Needs a row: on an empty vector back() is undefined, so a modifier has to follow e() or
    // action(). The reference is used at once and not kept, because the next push_back may move
    // the rows.
    CommandDef& last() { return rows.back(); }
    // Empty until menu() is called, so menu() has to come before the first e().
    QString m_top;
};

std::vector<CommandDef> buildTable()
{
    Builder b;
    // Saves reallocations while the table grows: the 280 menu rows and 16 further actions make
    // 296. The number is no limit; more rows would just make the vector grow.
    b.rows.reserve(300);
    b.menu("系统维护(&U)");
    // Each Special row in this table also sets a handler, through handler() or nothing(). A new
    // Special row needs one too, or it keeps whatever CommandDef starts with.
    b.e("显示快捷方式", "Action_XT_toolbar", "", OpenHow::Special).handler(Handler::ToolBar);
    // The mark belongs to the entry below the line: moving or deleting this row takes its
    // separator along.
    b.e("票据序号互换", "Action_XT_PJXHHH", "TfrmZYSF_PJXHZH_REG000", OpenHow::Modal).sep();
    b.e("修改卡具类型", "Action_XT_GaiKa", "TfrmICK_DKJXX", OpenHow::Window);
    b.e("窗口设置", "Action_XT_CKSZ", "TFrmCKSZ", OpenHow::Modal).sep();
    b.e("窗口状态设置", "Action_XT_CKZTSZ", "TFrmCKZTSZ", OpenHow::Modal);
    // A Special row may still name a window class, as here and for the password and about entries.
    b.e("系统参数设置", "Action_XT_params", "TfrmMZSF_SysParams", OpenHow::Special).handler(Handler::SystemParams);
    b.e("套打纸张设置", "Action_XT_FPPage", "TfrmMZSF_FPPageSetup", OpenHow::Modal).sep();
    // The empty action leaves this row without a hint and out of findCommand. The same window is
    // reachable by name through Action_XT_PageSetup and Action_XT_BBPageSetup at the end of the
    // table.
    b.e("报表纸张设置", "", "TfrmZYSF_PageSetup", OpenHow::Modal);
    b.e("打印机设置", "Action_XT_PrinterSetup", "TfrmZYSF_SetupPrinters", OpenHow::Modal);
    b.e("缴款截至时间设置", "Action_XT_JKJZSJSZ", "TFormZYSF_JKJZSJSZ", OpenHow::Window);
    b.e("修改用户口令", "Action_XT_Password", "TfrmChangePasswd", OpenHow::Special).handler(Handler::Password).picture(9).sep();
    b.e("暂时锁定系统", "Action_XT_lock00", "", OpenHow::Special).handler(Handler::Lock).key("Ctrl+F1").picture(16);
    b.e("系统注销", "Action_XT_login0", "", OpenHow::Special).handler(Handler::ReLogin);
    b.e("退 出(Alt+F4)", "Action_XT_exit00", "", OpenHow::Special).handler(Handler::Exit).picture(15).sep();
    b.menu("就诊卡(&K)");
    // The row and its choice each have their own window and setup list. The SetMode text appears
    // in both, so a change to the mode has to be made twice.
    b.e("门诊病人建卡登记", "Action_BR_dj0000", "TfrmMZSF_BuyCardInfo", OpenHow::One).setup({"SetMode:门诊病人购卡"}).key("F10").picture(20)
        .choice({"SF_FPLXBZ0", "0", "2", true, "TfrmMZSF_BuyCardInfo_GZ", OpenHow::One, {"SetOpener:0", "SetMode:门诊病人购卡"}, {}, {}});
    // The one row that combines a handler with an OpenHow other than Special.
    b.e("本院职工建卡登记", "Action_BR_BYZGJKDJ", "TfrmMZSF_YGJK", OpenHow::Modal).handler(Handler::StaffCardIssue);
    b.e("病人基本信息修改", "Action_BR_editbr", "TfrmMZSF_SearchPerson", OpenHow::Modal).reset().setup({"SetPurpose:修改病人信息"}).ownKey("F6");
    // This row and the next open the same window class; the SetMode text is what tells it which of
    // the two jobs to do. Such texts are arguments for the window, not captions, and must match
    // what it expects.
    b.e("门诊病人特殊费别修改", "Action_BR_FB", "TfrmZYSF_FBEDIT", OpenHow::Modal).setup({"SetMode:全部门诊病人费别修改"});
    b.e("门诊病人费别修改", "Action_br_fb01", "TfrmZYSF_FBEDIT", OpenHow::Modal).setup({"SetMode:部分门诊病人费别修改"});
    // Five rows share TfrmMZSF_LostCardInfo and differ in the SetMode text; three of them are in
    // the submenu below. This one alone does not set reset().
    b.e("门诊病人补卡登记", "Action_card_BK", "TfrmMZSF_LostCardInfo", OpenHow::Child).setup({"SetMode:就诊卡补卡"}).sep();
    b.e("门诊病人换卡登记", "Action_card_HuanKa", "TfrmMZSF_LostCardInfo", OpenHow::Child).reset().setup({"SetMode:就诊卡换卡"});
    b.e("就诊卡换卡登记（限制读卡）", "Action_HK_XZDK", "TForm_Jzkhkdj_xzdk", OpenHow::Child);
    // The rows with this "门诊就诊卡处理›" prefix form one submenu. The prefix is repeated in full on
    // each of them, so renaming the submenu means changing ten rows alike; one that differs gets a
    // different menuPath.
    b.e("门诊就诊卡处理›就诊卡信息查询", "Action_Card_CirInfo", "TfrmIC_KXXXXCX", OpenHow::Child).sep();
    b.e("门诊就诊卡处理›院内卡入库登记", "Action_card_YNKRK", "TfrmMZSF_CKRKDJ", OpenHow::Modal);
    b.e("门诊就诊卡处理›空白卡取消入库", "Action_card_YWKRK_CANCEL", "TfrmMZSF_YWKRK0_CANCEL", OpenHow::Modal);
    b.e("门诊就诊卡处理›就诊卡挂失登记", "Action_card_GuaShi", "TfrmMZSF_LostCardInfo", OpenHow::Child).reset().setup({"SetMode:就诊卡挂失"});
    b.e("门诊就诊卡处理›就诊卡作废登记", "Action_card_ZuoFei", "TfrmMZSF_LostCardInfo", OpenHow::Child).reset().setup({"SetMode:就诊卡作废"});
    b.e("门诊就诊卡处理›就诊卡恢复登记", "Action_card_HuiFu", "TfrmMZSF_LostCardInfo", OpenHow::Child).reset().setup({"SetMode:就诊卡恢复"});
    b.e("门诊就诊卡处理›院外卡登记入库", "Action_card_YWKRK", "TfrmIC_YWKDJ", OpenHow::Child);
    b.e("门诊就诊卡处理›院内作废卡回收", "Action_card_ZFKHS", "TfrmMZSF_CARD00_ZFKHS0", OpenHow::Modal);
    b.e("门诊就诊卡处理›修改就诊卡口令", "Action_card_EditPass", "TfrmMZSF_BackCardInfo", OpenHow::Child).setup({"SetMode:就诊卡口令修改"});
    b.e("门诊就诊卡处理›删除就诊卡口令", "Action_card_DelPassword", "TfrmMZSF_BackCardInfo", OpenHow::Child).setup({"SetMode:就诊卡口令删除"});
    // F3 is also the key of Action_GH_GHGZ in the registration menu. This row sets it through
    // ownKey(), that one through key(), so the ownKey flag is what tells the two apart.
    b.e("厦门健康卡登记", "Action_BR_XMJKKDJ", "TfrmMZSF_BuyCardInfo_XMJKK", OpenHow::Child).ownKey("F3").sep()
        .choice({"SF_SFXSSMKJK", "N", "N", false, "TfrmMZSF_BuyCardInfo_SMK", OpenHow::Child, {}, {}, {}});
    b.e("市民卡补提登记", "Action_SMKBTDJ", "TFrmMZSF_SMKBTDJ", OpenHow::Child);
    b.menu("预交金(&M)");
    // Collection and refund pass the same first three calls, opener 0, no top-up, amount 0, and
    // differ in the SetMode that follows. A new start value for this window belongs in both rows.
    b.e("门诊预交金收款处理", "Action_BR_YYJ_GET", "TfrmMZSF_MZYJJ0_Reg000", OpenHow::Modal).reset().setup({"SetOpener:0", "SetTopUp:False", "SetTopUpAmount:0", "SetMode:收预交金"}).key("F9").picture(21);
    b.e("门诊预交金退款处理", "Action_BR_YYJ_BACK", "TfrmMZSF_MZYJJ0_Reg000", OpenHow::Modal).reset().setup({"SetOpener:0", "SetTopUp:False", "SetTopUpAmount:0", "SetMode:退预交金"}).key("F11");
    b.e("门诊预交金作废处理", "Action_BR_YYJ_ZuoFei", "TfrmZYSF_YJJ000_TSCL00", OpenHow::One);
    b.e("门诊病人账户维护", "Action_BR_ZHXX00", "TfrmMZSF_MZBRZH_EDIT00", OpenHow::Child).key("Ctrl+F2").sep();
    b.e("门诊预交金担保管理", "Action_YJJ_DBGL", "TfrmZYSF_DanBaoCir", OpenHow::Child);
    b.e("门诊预交金欠费管理", "Action_YJJ_QFGL", "TfrmZYSF_QianFeiGL", OpenHow::Child);
    b.e("门诊病人清帐退卡", "Action_BR_MZBRQZTK", "TfrmMZSF_MZBRQZTK", OpenHow::Child);
    b.e("门诊特约单位预交金充值", "Action_DW_YJJCZ", "TFRMMZSF_DWJK00", OpenHow::Child);
    b.e("公费发票比例维护", "Action_FPBLWH", "TFRMMZSF_TYFPBLWH", OpenHow::Child);
    b.menu("挂号(&V)");
    // Three rows open TfrmMZSF_BRGH00. This one and the Guangdong one send the same calls except
    // for SetRegProvinceMode, N here and Y there; the special registration sends just SetMode:1
    // and opens as Child instead of One.
    b.e("门诊病人挂号登记", "Action_GH_GH00", "TfrmMZSF_BRGH00", OpenHow::One).reset().setup({"SetRegFromAppointment:N", "SetRegProvinceMode:N", "SetMode:0"}).key("F2").picture(17);
    b.e("门诊病人网上预约", "Action_GH_WSYY", "TfrmMZSF_IKYYGHHB", OpenHow::Window);
    // Without hint() the hint would carry the "(广东)" of the caption.
    b.e("门诊病人挂号登记(广东)", "Action_GH_GHGZ", "TfrmMZSF_BRGH00", OpenHow::One).reset().setup({"SetRegFromAppointment:N", "SetRegProvinceMode:Y", "SetMode:0"}).key("F3").hint("门诊病人挂号登记");
    // Edit, cancellation and change of valid days are one window class with three SetMode texts.
    // These three rows ask for reset() and closeReg(); a further mode of this window would need
    // the same pair to behave alike.
    b.e("门诊病人挂号修改", "Action_GH_EditGH", "TfrmMZSF_BRGH00_Edit00", OpenHow::Child).reset().closeReg().setup({"SetMode:挂号修改"}).sep();
    b.e("门诊病人挂号退号", "Action_GH_TuiHao", "TfrmMZSF_BRGH00_Edit00", OpenHow::Child).reset().closeReg().setup({"SetMode:挂号退号"});
    b.e("门诊病人特殊挂号", "Action_GH_TSGHDJ", "TfrmMZSF_BRGH00", OpenHow::Child).setup({"SetMode:1"});
    // The window is the one Action_BR_editbr opens; SetPurpose decides what the person search is
    // for, here booking a registration.
    b.e("门诊病人预约挂号", "Action_GH_YYGH", "TfrmMZSF_SearchPerson", OpenHow::Modal).reset().closeReg().setup({"SetPurpose:预约挂号"});
    b.e("门诊病人预约管理", "Action_GH_YYGL", "TfrmMZSF_YYBRGL", OpenHow::Child).closeReg();
    b.e("门诊医师排班管理", "Action_GH_YSPB", "TfrmMZSF_YSPBB0", OpenHow::Child).sep();
    b.e("门诊医师号表管理", "Action_GH_YSHB", "TfrmMZSF_YSGHHB", OpenHow::Child);
    b.e("门诊出诊信息管理", "Action_GH_HBTZQR", "TfrmMZSF_YSTZQR", OpenHow::Child);
    b.e("门诊病人补收病历本费", "Action_GH_BSBLB", "TfrmMZSF_ADD_BLB000", OpenHow::Child);
    b.e("修改挂号有效天数", "Action_GH_XGGHYXTS", "TfrmMZSF_BRGH00_Edit00", OpenHow::Child).reset().closeReg().setup({"SetMode:改有效天数"});
    b.menu("费用管理(&L)");
    // TfrmMZSF_FYXX00_Search serves four rows of this menu, for charging, correction, refund and
    // special refund, told apart by their setup; the special refund differs from the refund by one
    // extra call.
    b.e("门诊病人费用处理", "Action_FY_SFDJ", "TfrmMZSF_FYXX00_Search", OpenHow::Modal).reset().setup({"SetMode:收费登记"}).key("F5").picture(19);
    // setup() preserves the sequence of these ten calls. The three ids are set to 0 after
    // PrepareSpecialEntryCard and before PrepareSpecialEntryPatient, and SetActiveControl comes
    // last, naming the control edMZH000. Place a new call with regard to the ones it depends on.
    b.e("特殊病人费用登记", "Action_FY_MZFYDBDJ", "TfrmMZSF_FYXX00_REG000", OpenHow::Child)
        .setup({"InitChargeMode:收费登记", "SetEntryKind:特殊费用登记", "PrepareSpecialEntryCard", "SetRegistrationId:0", "SetPatientId:0",
                "SetInsuranceRegNo:0", "PrepareSpecialEntryPatient", "LoadPatientAccounts:0", "SetProxyFeeEntry:Y", "SetActiveControl:edMZH000"});
    b.e("特约病人费用处理", "Action_FY_TYBRDJ", "TfrmMZSF_TYBR00_Search", OpenHow::Modal).setup({"SetMode:特约病人费用登记"});
    b.e("门诊病人费用结算", "Action_FY_FYREG", "TfrmMZSF_FYJS00", OpenHow::Child).reset().setup({"SetAccountType:1", "SetMenuFlag:Y"}).key("F4").picture(18);
    b.e("特约病人费用结算", "Action_FY_TYBRFYJS", "TfrmMZSF_TYBR00_Search", OpenHow::Modal).setup({"SetMode:特约病人费用结算"});
    b.e("门诊自费病人结算(无卡)", "Action_SF_MZZFBRJS", "TfrmMZSF_MZZFBRFYJS", OpenHow::Child);
    b.e("医技(处方)项目冲销", "Act_FY_YJXMCX", "TfrmYJ_Xmcx", OpenHow::ByName);
    // This row and the refund row below name the same parameter with the same two texts but
    // different second windows, TuiFei here and TuiKuan there. Both choices have an empty setup
    // list, so the SetMode text of the row is not repeated for them.
    b.e("门诊费用更正处理", "Action_FY_TF", "TfrmMZSF_FYXX00_Search", OpenHow::Modal).reset().setup({"SetMode:退费"}).sep()
        .choice({"SF_MZFYGZTFCL", "Y", "N", true, "TfrmMZSF_FYXX00_TuiFei", OpenHow::Child, {}, {}, {}});
    b.e("门诊费用退款处理", "Action_FY_TK", "TfrmMZSF_FYXX00_Search", OpenHow::Modal).setup({"SetMode:退款"}).ownKey("F7")
        .choice({"SF_MZFYGZTFCL", "Y", "N", true, "TfrmMZSF_FYXX00_TuiKuan", OpenHow::Child, {}, {}, {}});
    // No choice() here, so this row has the search window as its single target, whatever
    // SF_MZFYGZTFCL holds.
    b.e("门诊费用特殊退款处理", "Aciton_FY_TSTK", "TfrmMZSF_FYXX00_Search", OpenHow::Modal).setup({"SetMode:退款", "SetTKSFBXZBR_Search:Y"});
    b.e("门诊费用优惠处理", "Action_FY_YH", "TfrmZYSF_FYXX00_JianMian", OpenHow::Child).setup({"SetMode:优惠"});
    b.e("门诊费用减免处理", "Action_FY_JM", "TfrmZYSF_FYXX00_JianMian", OpenHow::Child).setup({"SetMode:减免"});
    b.e("门诊病人处方划价", "Action_yf_cfhj", "TfrmYF_MZCFGJ", OpenHow::One).key("F8").sep();
    b.e("门诊零散处方划价", "Action_yf_lscf", "TfrmYF_MZLSCFGJ", OpenHow::One).ownKey("Ctrl+A");
    b.e("门诊处方退费申请", "Action_YF_CFTFSQ", "TfrmYF_MZCFTYSQ", OpenHow::One);
    b.e("门诊病人票据补打", "Action_FY_FP", "TfrmMZSF_FPPrint", OpenHow::One).sep();
    b.e("门诊病人发票证明打印", "Action_SF_BRFPZMDY", "TfrmMZSF_FPZMPrint", OpenHow::One);
    b.e("自助结算发票打印", "Action_FY_ZZJSFPDY", "TfrmMZSF_Zzjsfpdy", OpenHow::Child);
    b.e("门诊病人取消结算", "Action_FY_CXJS00", "TfrmMZSF_CANCEL_BRJS00", OpenHow::Child);
    b.e("门诊病人取消结算打印", "Action_FY_QXJSDY", "TfrmMZSF_Qxjsfpdy", OpenHow::Child);
    b.e("门诊票据重新转入", "Action_FY_MZPJCXZR", "TfrmMZSF_MZPJCXZR", OpenHow::Child);
    b.e("体检单位票据打印", "Action_FY_DWBRPJDY", "TfrmMZSF_TJBRPJDY", OpenHow::Child).setup({"SetMode:打印"});
    b.e("体检单位票据补打", "Action_FY_DWBRPJBD", "TfrmMZSF_TJBRPJDY", OpenHow::Child).setup({"SetMode:补打"});
    // The other four choices in the table name a second window; this one leaves the class empty
    // and carries a message and its title instead.
    b.e("医保病人费用预结算", "Action_FY_YJS000", "TfrmZYSF_YBBRYJS", OpenHow::Child).sep()
        .choice({"XT_YBFSJK", "Y", "Y", false, {}, OpenHow::Child, {}, "对不起,由于本系统设置的原因,无法连接到医保中心的数据库!请与系统管理员联系!", "系统提示"});
    // Kept as a named entry without a window, so its caption stays in the menu data and its action
    // can still be looked up.
    b.e("医保病人重新结算", "Action_FY_YBCXJS", "", OpenHow::Special).nothing();
    b.e("医保病人费用处理(广州医保)", "Aciton_FY_SFDJ_gdyb", "TfrmMZSF_FYXX00_Search_gdyb", OpenHow::Modal).reset().setup({"SetMode:收费登记"}).key("Shift+F2").hint("医保病人费用处理(广东)");
    b.e("医保病人费用处理(广州门特)", "Aciton_FY_GDYBMT", "TfrmMZSF_FYXX00_Search_gdmt", OpenHow::Window).reset().setup({"SetMode:收费登记"}).key("Shift+F3");
    // TfrmMZSF_FYXX00_Search_pymt is used by this row and the next, TfrmMZSF_FYXX00_Search_gtmt by
    // the two 广铁 rows, and SetInsuranceMode tells the users of each class apart.
    // TfrmMZSF_FYXX00_Search_pyjmmt has a single row and is sent no insurance mode.
    b.e("医保病人费用处理(番禺放化疗检查)", "Action_FY_PYYBMT", "TfrmMZSF_FYXX00_Search_pymt", OpenHow::Window).setup({"SetMode:收费登记", "SetInsuranceMode:番禺放化疗检查"});
    b.e("医保病人费用处理(番禺门特)", "Action_FY_PYMT", "TfrmMZSF_FYXX00_Search_pymt", OpenHow::Window).setup({"SetMode:收费登记", "SetInsuranceMode:番禺门特"});
    b.e("医保病人费用处理(番禺居民门特)", "Action_FY_PYJMMT", "TfrmMZSF_FYXX00_Search_pyjmmt", OpenHow::Window).setup({"SetMode:收费登记"});
    b.e("医保病人费用处理(广铁门慢)", "Action_FY_GTYBMM", "TfrmMZSF_FYXX00_Search_gtmt", OpenHow::Window).setup({"SetMode:收费登记", "SetInsuranceMode:广铁门慢"});
    b.e("医保病人费用处理(广铁门特)", "Action_FY_GTYBMT", "TfrmMZSF_FYXX00_Search_gtmt", OpenHow::Window).setup({"SetMode:收费登记", "SetInsuranceMode:广铁门特"});
    b.e("未记账费用减免审批", "Action_FY_WJJFYJMSP", "TfrmMZSF_WJZFYJMSP", OpenHow::Child).sep();
    b.e("已记账费用减免审批", "Action_FY_YJJFYJMSP", "TfrmMZSF_FYJMSP", OpenHow::Child);
    b.e("未记账费用减免调整", "Action_FY_WJJFYJMTZ", "TfrmMZSF_WJZFYJMTZ", OpenHow::Child);
    b.e("门诊公医费用拆分", "Action_FY_GYFYCF", "TFrmMZSF_MZGYFYCF", OpenHow::Child);
    b.e("新医保接口医师证件补传", "Action_SF_YSZJBC", "TFrmMZSF_YSZJBC", OpenHow::Modal);
    b.menu("综合(&F)");
    // The first three rows of this submenu are marked hiddenAtStart(). They have no action, so
    // findCommand cannot deliver them; code that is to show them has to find them by path or
    // class.
    b.e("系统初始化设置›票据类别字典表", "", "TfrmMZSF_PJLX00", OpenHow::Child).hiddenAtStart();
    b.e("系统初始化设置›交费类别字典表", "", "TfrmMZSF_BRJFLB", OpenHow::Child).hiddenAtStart();
    b.e("系统初始化设置›支付方式字典表", "", "TfrmMZSF_BRZFFS", OpenHow::Child).hiddenAtStart();
    b.e("系统初始化设置›病人费别字典表", "Action_ZD_BRFBGL", "TfrmMZSF_BRFB00", OpenHow::Child);
    b.e("系统初始化设置›病人职退字典表", "Action_ZD_BRZT", "TfrmMZSF_BRZT00", OpenHow::Child);
    b.e("系统初始化设置›专科名称字典表", "Action_ZD_ZKMC", "TfrmMZSF_ZKMC00", OpenHow::Child);
    b.e("系统初始化设置›门诊排班时间表", "Action_ZD_PBSJB", "TfrmMZSF_PBSJ00", OpenHow::Child);
    b.e("系统初始化设置›挂号类别字典表", "Action_ZD_GHLB", "TfrmMZSF_GHLB00", OpenHow::Child);
    b.e("系统初始化设置›病人家庭地址字典", "Action_ZD_BRXXZD_DZ", "TfrmMZSF_BRXXZD", OpenHow::Child);
    b.e("系统初始化设置›门诊挂号费维护", "Action_ZD_GHFWH", "TfrmMZSF_GHF000", OpenHow::Child);
    b.e("系统初始化设置›门诊挂号附加费", "Action_ZD_FJGHF", "TfrmMZSF_GHFJF0", OpenHow::Child);
    b.e("系统初始化设置›科室对应挂号类别维护", "Action_ZD_KSGHDY", "TfrmMZSF_KSGHLBDY", OpenHow::Child);
    b.e("系统初始化设置›特约单位管理", "Action_XT_TYDW00", "TfrmMZSF_TYDW00", OpenHow::Child);
    b.e("系统初始化设置›特定费用报表项目维护", "Action_XT_TDFYBBXMWH", "TfrmMZSF_TDFYBBXMWH", OpenHow::Child);
    b.e("系统初始化设置›公医病人记帐单维护", "Action_ZD_GYJZDWH", "TfrmMZSF_GYJZDWH", OpenHow::Child);
    b.e("系统初始化设置›公医病人证头维护", "Action_ZD_GYBRZTWH", "TfrmMZSF_GYBRZTWH", OpenHow::Window);
    b.e("系统初始化设置›广铁医保目录下载上传", "Action_GDYB_GTYBMLXZ", "Tfrm_gtybdr", OpenHow::Child);
    b.e("系统初始化设置›广铁医保疾病目录对应", "Action_GDYB_GTYBJBDY", "TFrmMZSF_GTJBDY", OpenHow::Child);
    b.e("系统初始化设置›挂[职工]类别科室维护", "Action_ZD_ZGLBGHKS", "TfrmMZSF_SKYKS0_ZGLBGH", OpenHow::Child);
    b.e("系统初始化设置›人员信息导入管理", "Action_RYXXDRGL", "TfrmMZYS_RYXXDRGL", OpenHow::Child);
    b.e("核算项目次序设置", "Action_ZH_HSTJXM", "TFormZYSF_SetParams", OpenHow::Modal).sep();
    b.e("门诊票据领用管理", "Action_XT_PJGL00", "TfrmMZSF_PJGL00", OpenHow::Child).sep();
    b.e("门诊票据领用申请", "Action_ZH_PJSQ", "TfrmMZSF_PJSQ", OpenHow::Child);
    b.e("门诊当前票据作废", "Action_XT_PJZF00", "TfrmZYSF_PJZF00_REG000", OpenHow::Window);
    b.e("收费员缴款登记", "Action_FY_JK", "TfrmMZSF_SFY000_Settle", OpenHow::One).setup({"SetMode:登记"}).sep();
    b.e("收费员缴款确认", "Action_MZ_JKQR00", "TfrmMZSF_SFYJKQR", OpenHow::One);
    b.e("门诊记账单管理", "Action_ZH_JZDGL0", "TfrmMZSF_JZDGL0", OpenHow::Child);
    b.e("门诊记帐单查询", "Action_CX_MZJZDCX", "TfrmMZSF_MZJZDCX", OpenHow::Child);
    b.e("门诊稽核管理›门诊票据使用稽核", "Action_JH_PJ", "TfrmMZSF_PJ0000_JH0000", OpenHow::Child).key("Ctrl+W").sep();
    b.e("门诊稽核管理›门诊收费项目稽核", "Action_JH_XM", "TfrmZYSF_YLXM00_JH0000", OpenHow::Child);
    b.e("门诊稽核管理›门诊科室收入稽核", "Action_JH_KS", "TfrmMZSF_MZKSSR_TJ0000", OpenHow::Child);
    b.e("门诊稽核管理›门诊现金收入稽核", "Action_JH_XJ", "TfrmMZSF_MZYJJ0_JH0000", OpenHow::Child);
    b.e("门诊稽核管理›门诊收费缴款稽核", "Action_JH_SFY", "TfrmMZSF_MZSFY0_TJ0000", OpenHow::Child);
    b.e("门诊稽核管理›门诊费用变动稽核", "Action_TJ_YH", "TfrmZYSF_FYYHTJ", OpenHow::Child);
    b.e("IC领用管理", "Action_XT_ICGL00", "TFrmMZSF_ICLYQK", OpenHow::Child).sep();
    b.e("会计凭证对应维护", "Action_SF_KJPZWH", "TFrm_KJPZJSWH", OpenHow::Child);
    b.e("会计凭证数据导出", "Action_SF_KJPZDC", "TFrmMZSF_KJPZ00", OpenHow::Child);
    b.e("门诊票据核销管理", "Action_SF_PJHXGL", "TFrmMZSF_PJHXGL", OpenHow::Child);
    b.e("科室规定比率维护", "Action_SF_GDBLWH", "TFrmMZSF_KSGDBL", OpenHow::One);
    b.e("门诊票据类型维护", "Action_XT_PJLXWH", "TfrmMZSF_PJLXGL", OpenHow::ByName);
    b.e("新发票项目对应维护", "Action_SF_PJFPDY", "TFrmPJFPDY", OpenHow::Modal);
    b.e("新发票接口发送查询", "Action_SF_PJFSXX", "TFrmSF_PJFSXX", OpenHow::Modal);
    b.menu("查询(&C)");
    b.e("门诊病人信息查询", "Action_TJ_brcir", "TfrmMZSF_BRXXB0", OpenHow::Child);
    b.e("费别修改信息查询", "Action_CX_SF_BRFBXGCX", "TfrmMZSF_BRFBXG_CX", OpenHow::Child);
    b.e("病人就诊卡挂失查询", "Action_CX_JZKGS", "TfrmMZSF_BRJZKGS_CX", OpenHow::Child);
    b.e("门诊病人费用查询", "Action_TJ_fycir", "TfrmMZSF_FYCir0", OpenHow::Child).sep();
    b.e("门诊结算情况查询", "Action_CX_JSQKCX", "TfrmMZSF_BRJSCX", OpenHow::Child);
    b.e("门诊未结算情况查询", "Action_CX_WJSQKCX", "TFrmMZSF_WJSFYCX", OpenHow::Child);
    b.e("门诊病人挂号查询", "Action_GH_GHCir", "TfrmMZSF_GuaHaoCir", OpenHow::Child).picture(12);
    b.e("门诊药品处方查询", "Action_GH_YPCFCX", "TfrmMZSF_MZYFCF_Cir000", OpenHow::Child);
    b.e("门诊病人预交金查询", "Action_BR_YYJ_Cir", "TfrmMZSF_MZYJJ0_Cir000", OpenHow::Child).picture(13);
    b.e("门诊病人分户信息查询", "Action_TJ_BRZHXXTJ", "TfrmZYSF_ZYBR00_ZHXXTJ", OpenHow::Child);
    b.e("门诊日清单查询", "Action_TJ_RQD", "TfrmMZSF_MZRiQingDanCir", OpenHow::Child);
    // Reuses the window of the reprint entry Action_FY_FP as a query: the setup gives it another
    // caption and hides four controls by name. Renaming BtnPrint, Label9, edFPXH00 or btnHBDY00 in
    // that window means changing the texts here, which the compiler cannot check.
    b.e("门诊处方清单查询", "Action_CX_CFQD", "TfrmMZSF_FPPrint", OpenHow::Child)
        .setup({"SetCaption:门诊处方清单查询", "HideControl:BtnPrint", "HideControl:Label9", "HideControl:edFPXH00", "HideControl:btnHBDY00"});
    b.e("门诊日清单特殊打印", "Action_CX_RQDTSDY", "TfrmMZSF_MZRiQingDanTSDY", OpenHow::Child);
    b.e("门诊发票日清单特殊打印", "Action_CX_FPRQDTSDY", "TfrmMZSF_MZFPQingDanTSDY", OpenHow::Child);
    b.e("门诊收费员缴款查询", "Action_TJ_SFYJKCX", "TfrmZYSF_SFY000_Cir000", OpenHow::Child).sep();
    b.e("收费员缴款票据确认查询", "Action_CX_SFYJKQRCX", "TFrmMZSF_JKQRCX", OpenHow::Child);
    b.e("门诊病人医保账户查询", "Action_YB_BZZHYE", "TfrmMZSF_YBBRZH_CIR000", OpenHow::Child);
    b.e("门诊医保支付情况查询", "Action_TJ_YBZH", "TfrmZYSF_YBLBTJ", OpenHow::Child).hint("门诊病人医保账户查询");
    b.e("门诊动态分析查询", "Action_TJ_DTFX", "TfrmZYSF_SRCUBE_FX0000", OpenHow::Child);
    b.e("医保收费对应目录查询", "Action_CX_SFXMDY", "TfrmMZSF_YBSFXM", OpenHow::Child);
    b.e("门诊票据使用情况查询", "Action_CX_PJSYQKCX", "TFrmMZSF_PJSYQKCX", OpenHow::Child);
    // No action, so findCommand does not see this row; Action_CX_PJZFCZCX near the end of the
    // table gives the same caption and window a name.
    b.e("门诊票据作废操作查询", "", "TFrmMZSF_PJZFCZCX", OpenHow::Child);
    b.e("操作日志查询", "act_CX_XTCZRZ", "TFrmMzSf_BrXxCzRz", OpenHow::Child);
    b.e("番禺医保接口相关信息查询", "Action_CX_PYYBJKCX", "TfrmMZSF_JKXXCX_PYYB", OpenHow::Child).sep();
    b.e("番禺医保病人信息查询", "Action_CX_PYYBBRXXCX", "TfrmMZSF_PYYB_BRXXCX", OpenHow::Child);
    b.e("广铁医保病人信息查询", "Action_CX_GTYBBRXXCX", "TfrmMZSF_gtyb_brxxcx", OpenHow::Window);
    b.e("番禺(居民)医保病人信息查询", "Action_CX_PYJMYBBRXXCX", "TfrmMZSF_PYJMYB_BRXXCX", OpenHow::Child);
    b.e("番禺(居民)医保接口相关信息查询", "Action_CX_PYJMYBJKXXCX", "TfrmMZSF_JKXXCX_PYJMYB", OpenHow::Child);
    b.e("药品库存盘点医保发送", "Action_CX_YPPDYBFS", "TFrmmzsf_YPPDFS", OpenHow::Child);
    b.menu("统计(&T)");
    b.e("门诊挂号统计›门诊挂号日报表", "Action_YB_MZGHBB", "TfrmMZSF_GHQK00_BB", OpenHow::Child);
    b.e("门诊挂号统计›科室挂号数统计", "Action_BB_KSGHSTJBB", "TFrmMZSF_BB_ksghstj", OpenHow::Child);
    b.e("门诊挂号统计›门诊挂号情况统计", "Action_TJ_GHQK", "TfrmMZSF_GHTJ00", OpenHow::Child);
    b.e("门诊挂号统计›门诊挂号科室统计", "Action_TJ_GHKSTJ", "TfrmMZSF_GHKS00_TJ0000", OpenHow::Child);
    b.e("门诊挂号统计›门诊挂号类别统计", "Action_TJ_GHLBTJ", "TfrmMZSF_GHLBTJ", OpenHow::Child);
    b.e("门诊挂号统计›门诊病人挂号费用统计", "Action_TJ_GHFYQKTJ", "TfrmMZSF_GHFYQKTJ", OpenHow::Child);
    b.e("门诊挂号统计›门诊专科挂号工作量报表(广州)", "Action_BB_MZZKGHTJ", "TFrmMZSF_MZZKGH_TJ0000", OpenHow::Child);
    b.e("门诊挂号统计›医生有效挂号统计 ", "Action_tj_ysyxghtj", "TfrmMZSF_ysyxghtj", OpenHow::Child);
    b.e("门诊挂号统计›医生电脑使用情况", "Action_tj_ysdnsyqktj", "TfrmMZSF_ysdnsyqktj", OpenHow::Child);
    b.e("门诊就诊卡统计›门诊就诊卡处理统计", "Action_TJ_STCard", "TfrmMZSF_CardTJ", OpenHow::Child);
    b.e("门诊就诊卡统计›门诊就诊卡汇总统计", "Action_TJ_CardHZ", "TfrmMZSF_ICKH00_HZTJ00", OpenHow::Child);
    b.e("门诊就诊卡统计›门诊就诊卡情况统计", "Action_TJ_MZJZKQKTJ", "TfrmMZSF_ICKH00_QKTJ00", OpenHow::Child);
    b.e("门诊就诊卡统计›收费员IC卡销售情况统计", "Action_CX_ICKXSQK", "TfrmMZSF_ICKXSQK", OpenHow::Child);
    b.e("门诊工作量统计›门诊医师工作量统计", "Action_TJ_YSGZLTJ", "TfrmMZSF_YSGZL0_TJ0000", OpenHow::Child);
    // Action_BB_BJBRFYHZ appears again in the report menu with the same window. findCommand
    // answers with this row, as it comes first, so a lookup by name reports the submenu given
    // here.
    b.e("门诊工作量统计›门诊保健费用汇总日报表", "Action_BB_BJBRFYHZ", "TFrmMZSF_BJBRFYHZBB", OpenHow::Child);
    b.e("门诊工作量统计›收费员工作量统计表", "Action_SF_SFYGZLTJ", "TfrmMZSF_SFYGZL_TJ0000", OpenHow::Child);
    b.e("门诊工作量统计›门诊医生工作量统计(按数量)", "Action_TJ_MZYSBFGZLTJ", "TfrmMZSF_MZYSBFGZLTJ", OpenHow::Child);
    b.e("门诊工作量统计›门诊医师工作量统计(芸二)", "", "TfrmMZSF_YSGZL0", OpenHow::Child);
    b.e("门诊病人费用统计›门诊病人费用统计", "Action_TJ_BRFYTJ", "TfrmZYSF_ZYBRFY_TJ0000", OpenHow::Child);
    b.e("门诊病人费用统计›特定费用统计(按开单科室)", "Action_TJ_TDFYKDTJ", "TFrmMZSF_TDFYKDTJ", OpenHow::Child);
    b.e("门诊病人费用统计›特定费用统计", "Action_BB_TDFYTJ", "TfrmMZSF_TDFYTJ", OpenHow::Child);
    b.e("门诊病人费用统计›本院离休病人统计(按病人)", "Action_BB_BYLXBRTJBR", "TFrmZYSF_TJ_BYLXBRTJBR", OpenHow::Child);
    b.e("门诊病人费用统计›本院外事诊疗统计(按病人)", "Action_BB_BYWSZLTJ", "TFrmZYSF_TJ_BYWSZLTJBR", OpenHow::Child);
    b.e("门诊病人费用统计›门诊未结算费用汇总报表", "Action_CX_WJSFYHZ", "TFrmMZSF_WJSFYHZ", OpenHow::Child);
    b.e("门诊病人费用统计›病人结算费用报表", "Action_BB_SFJSBRFYBB", "TfrmZYSF_BB_JSBRFY", OpenHow::Child);
    b.e("门诊收入汇总统计›门诊收入分类汇总统计", "Action_TJ_SRFLHZ", "TfrmMZSF_SRFLHZ_TJ0000", OpenHow::Child);
    b.e("门诊收入汇总统计›门诊预交金收入审核统计", "Action_SF_SRSK_BB", "TfrmMZSF_YJJSK_TJ0000", OpenHow::Child);
    b.e("门诊收入汇总统计›门诊收入稽核统计", "Action_SR_FHTJ", "TfrmMZSF_SRFH00_TJ0000", OpenHow::Child);
    b.e("门诊收入汇总统计›科室收入报表", "Action_BB_KSHSXMSR", "TFrmZYSF_KSHSXMSR", OpenHow::Child);
    b.e("门诊收入汇总统计›特定科室收入报表", "Action_BB_KSHSXMSR_TD", "TFrmMZSF_KSHSXMSR_TD", OpenHow::Child);
    // This row and the next share one window class; SetReportKind picks 科室收入 or 奖金收入. The doctors'
    // version after them is a class of its own and is sent no kind.
    b.e("门诊收入汇总统计›门诊科室收入分成报表", "Action_TJ_MZKSSRFCBB", "TfrmMZSF_MZKSSRFCBB", OpenHow::Child).setup({"SetReportKind:科室收入"});
    b.e("门诊收入汇总统计›门诊科室奖金收入分配报表", "Action_TJ_MZKSJJSRFPBB", "TfrmMZSF_MZKSSRFCBB", OpenHow::Child).setup({"SetReportKind:奖金收入"});
    b.e("门诊收入汇总统计›门诊医生奖金收入分配报表", "Action_TJ_MZYSJJSRBB", "TfrmMZSF_MZYSSRJJBB", OpenHow::Child);
    b.e("门诊收入汇总统计›门诊收入特定项目统计报表", "Action_TJ_TJXMTJBB", "TfrmZYSF_TDXMTJ_JSBB000", OpenHow::Child);
    b.e("门诊收入汇总统计›门诊分病人类别收入统计表", "Action_TJ_BRLBSRTJB", "TfrmMZSF_BRLBSRTJB", OpenHow::Child);
    b.e("门诊收入汇总统计›科室工作量核算", "Action_TJ_KSGZLHS", "TfrmMZSF_KSGZL0_TJ0000", OpenHow::Child);
    b.e("门诊医保统计›门诊医保特殊病种统计", "Action_TJ_YBTSBZ", "TfrmMZSF_TSBZ00_TJ0000", OpenHow::Child);
    b.e("门诊医保统计›医保收费分收费员统计", "Action_TJ_SFYYBSF", "TfrmZYSF_YBSFMX_SFYTJ0", OpenHow::Child);
    b.e("门诊医保统计›职工家属医疗费统计", "Action_ZG_YLFYTJ", "TfrmMZSF_ZGJSYL_TJ0000", OpenHow::Child);
    b.e("门诊医保统计›厦门医生平均数统计", "Action_XMYBPJSTJ", "TfrmZYSF_XMYB_TJ0000", OpenHow::Child);
    b.e("公医记帐单统计›公医记帐单统计(按公医证头)", "Action_TJ_GYJZDTJZT", "TFrmMZSF_GYJZDTJZT", OpenHow::Child);
    b.e("公医记帐单统计›公医记帐单统计(按公医组别)", "Action_TJ_GYJZDTJZB", "TFrmMZSF_GYJZDTJZB", OpenHow::Child);
    b.e("收费员统计报表›收费员现金日记账", "Action_BB_SFYXJRJZ", "TfrmMZSF_SFYXJRJZ", OpenHow::Child);
    b.e("收费员统计报表›收费人员工作量统计", "Action_BB_SFYGHLTJ", "TFrmMZSF_BB_SFYGZLTJ", OpenHow::Child);
    b.e("收费员统计报表›收费员现金挂号统计表", "Action_BB_SFYXJGHTJ", "TFrmBB_SFYXJGHTJ", OpenHow::Child);
    b.e("收费员统计报表›收费员预交金发票统计表", "Action_BB_SF_YJJFPRTJB", "TfrmZYSF_BB_YJJFPRTJB", OpenHow::Child);
    b.e("收费员统计报表›收费员预交金POS流水帐", "Action_POS_LSZCX", "TFrmMZSF_POSLSZCX", OpenHow::ByName);
    b.e("门诊院内制剂药品统计", "Action_TJ_YLZJTJ", "TfrmMZSF_MZYNZJ_TJ0000", OpenHow::Child).sep();
    b.e("门诊科室项目统计", "Action_BB_ZYKSXMBB", "TfrmZYSF_ZYKSXM_BB", OpenHow::Child);
    b.e("门诊专科项目统计", "Action_TJ_MZZKXMTJ", "TfrmMZSF_MZZKXM_BB", OpenHow::Child);
    b.e("医疗费用报表(蔚汀医院)", "Action_SF_YBBRYBB", "TFrmMZSF_YBBRYBB", OpenHow::Child);
    b.e("门诊医生次均费用报表(同比)", "Action_SF_MZYSCJFY", "TFrmMZSF_MZYSFY", OpenHow::Child);
    b.e("门诊医生次均费用报表(环比)", "Action_SF_MZYSCJFY_HB", "TFrmMZSF_MZYSFY_HB", OpenHow::Child);
    b.e("门诊科室次均费用报表(同比)", "Action_SF_MZKSCJFY", "TFrmMZSF_MZKSCJFY", OpenHow::Child);
    b.e("门诊科室次均费用报表(环比)", "Action_SF_MZKSCJFY_HB", "TFrmMZSF_MZKSCJFY_HB", OpenHow::Child);
    b.e("医保病人次均费用报表", "Action_SF_YBBRCJFY", "TFrmMZSF_YBBRFY", OpenHow::Child);
    b.e("医疗费用控制情况比较表", "Action_SF_YLFYKZQK", "TFrmMZSF_YLFYKZQK", OpenHow::Child);
    b.e("医生预约情况表", "Action_TJ_YSYYQKB", "TFrmMZSF_YYQKB", OpenHow::Child);
    b.e("各科室工作日报表", "Action_TJ_GKSGZRBB", "TFrm_GKSGZRBB", OpenHow::Child);
    b.e("门诊医生工作量奖励统计", "Action_CX_JJHSB", "TFrmMZSF_CYJJHS", OpenHow::ByName);
    b.e("门诊结算单查询", "Action_SF_MZJSDCX", "TFrmMZSF_SFJSD0", OpenHow::ByName);
    b.menu("报表(&B)");
    b.e("门诊收入报表›门诊收入日报表", "Action_BB_MZSRBB", "TfrmMZSF_MZSR00_BB", OpenHow::Child);
    b.e("门诊收入报表›门诊日收入报表", "Action_BB_MZRSRBB", "TFrmMZSF_MZRSRBB", OpenHow::Child);
    b.e("门诊收入报表›门诊收入汇总日报表", "Action_BB_MZKSHZ", "TfrmMZSF_MZSRHZ_RBB000", OpenHow::Child);
    b.e("门诊收入报表›门诊科室收入汇总报表", "Action_TJ_MZSR", "TfrmMZSF_MZSR00_RBB000", OpenHow::Child);
    b.e("门诊收入报表›门诊科室收入日报表", "Action_BB_KSSRBB", "TfrmZYSF_KDBQ00_RBB000", OpenHow::Child);
    b.e("门诊收入报表›门诊收费分布日报表", "Action_YB_SFYMXBB", "TfrmMZSF_SFYMX0_BB", OpenHow::Child);
    b.e("门诊预交金报表›门诊预交金收退汇总表", "Action_BB_YJJSTHZB", "TfrmMZSF_YJJST0_HZ0000", OpenHow::Child);
    // TfrmMZSF_MZYJJSK_BB is opened with three report kinds: 1 for collection, 3 for refund and,
    // in the receipt submenu further down, 5 for voided receipts.
    b.e("门诊预交金报表›门诊预交金收款日报表", "Action_BB_SFYYJJSK", "TfrmMZSF_MZYJJSK_BB", OpenHow::Child).setup({"SetReportKind:1"});
    b.e("门诊预交金报表›门诊预交金退款日报表", "Action_BB_SFYYJJTK", "TfrmMZSF_MZYJJSK_BB", OpenHow::Child).setup({"SetReportKind:3"});
    b.e("门诊预交金报表›门诊预交金余额核对表", "Action_BB_YJJYEHDB", "TfrmZYSF_YJJYEHDB_TJ0000", OpenHow::Child).setup({"SetTitle:预交金余额核对报表"});
    b.e("门诊预交金报表›门诊预交金余额情况表", "Action_BB_MZYJJYE", "TfrmMZSF_MZYJJYE_SFY000", OpenHow::Child);
    b.e("门诊预交金报表›门诊预交金余额明细表", "Action_BB_YJJYEMX", "TfrmMZSF_YJJYE0_MXBB00", OpenHow::Child);
    b.e("门诊预交金报表›门诊预交金收入统计(按收费员)", "Action_TJ_MZYJJSRBB", "TfrmMZSF_MZYJJSRBB", OpenHow::Child);
    b.e("门诊预交金报表›门诊预交金情况统计", "Action_TJ_MZYJJTJ", "TfrmZYSF_YJJSRMX_BaoBiao", OpenHow::Child);
    b.e("门诊医保报表›门诊医保结算日报表", "Action_BB_YBSRMX", "TfrmZYSF_YBBRJS_RBB000", OpenHow::Child);
    b.e("门诊医保报表›医保门诊医疗费汇总表", "Action_BB_YBYLFHZ", "TfrmMZSF_SHEYB0_BB0000", OpenHow::Child);
    b.e("门诊医保报表›门诊医保病人收入报表", "Action_BB_YBSRBB", "TfrmMZSF_MZYBSRBB", OpenHow::Child);
    b.e("门诊医保报表›门诊医保病人报表", "Action_BB_MZYBJSBB_NEW", "TFrmZYSF_YBBRJS_RBBNEW", OpenHow::Child);
    b.e("公费、特约单位报表›门诊公费病人汇总结算", "Action_BB_MZGFBRHZJS", "TfrmMZSF_MZGFBRHZJS", OpenHow::Child);
    b.e("公费、特约单位报表›公医门诊医疗费汇总表", "Action_BB_GYYLFHZ", "TfrmMZSF_SGYSBB_TJ0000", OpenHow::Child);
    b.e("公费、特约单位报表›门诊保健费用汇总日报表", "Action_BB_BJBRFYHZ", "TFrmMZSF_BJBRFYHZBB", OpenHow::Child);
    b.e("公费、特约单位报表›门诊慈善病人报表", "Action_BB_CSBRBB", "TfrmMZSF_MZCSSRBB", OpenHow::Child);
    b.e("公费、特约单位报表›特约单位记账单汇总表", "Action_BB_TYDWJZD", "TfrmMZSF_GZSGYB_TJ0000", OpenHow::Child);
    b.e("公费、特约单位报表›特约单位费用报表", "Action_BB_TYDWBB", "TfrmMZSF_TYDWFY_BB", OpenHow::Child);
    b.e("公费、特约单位报表›特约单位费用明细报表", "Action_BB_TYDWMXBB", "TfrmMZSF_TYDWFY_MXBB", OpenHow::Child);
    b.e("公费、特约单位报表›特约单位病人统计", "Action_TJ_TYDWBRTJ", "TFrmZYSF_TYDWFY_TJ0000", OpenHow::Child);
    b.e("门诊票据报表›门诊票据使用明细报表", "Action_BB_PJSYQK", "TfrmZYSF_ZYPJQK_RBB000", OpenHow::Child);
    b.e("门诊票据报表›门诊票据作废明细报表", "Action_BB_SFYYJJZF", "TfrmMZSF_MZYJJSK_BB", OpenHow::Child).setup({"SetReportKind:5"});
    b.e("门诊票据报表›门诊票据收退明细报表", "Action_BB_PJHSQK", "TfrmZYSF_ZYPJHS_RBB000", OpenHow::Child);
    b.e("门诊票据报表›门诊票据领用查询报表", "Action_BB_PJLYCX", "TFrmMZSF_MZPJLYCX", OpenHow::Window);
    b.e("门诊票据报表›门诊发票使用情况统计", "Action_BB_MZFPSYQK", "TfrmMZSF_MZPJQK_TJ0000", OpenHow::Child);
    b.e("门诊票据报表›门诊票据使用核销情况", "Action_CX_PJSYHXQK", "TfrmMZSF_MZPJSYHXQK", OpenHow::Child);
    b.e("门诊缴款报表›收费员缴款报表", "Action_BB_QZSFYJKRB", "TfrmZYSF_BRJKQR_EDIT00", OpenHow::Child);
    b.e("门诊缴款报表›收费员交款日报表", "Action_BB_SFYJKB", "TfrmMZSF_SFYJKB_RBB000", OpenHow::Child);
    b.e("门诊缴款报表›收费员银联对账报表", "Action_BB_SFYYLDZ", "TfrmMZSF_SFYYLDZBB", OpenHow::Child);
    b.e("门诊缴款报表›门诊现金收入审核表", "Action_BB_XJSRSHB", "TfrmZYSF_XJSRRBB_KJPZ00", OpenHow::Child).setup({"InitMode:报表"});
    b.e("门诊缴款报表›收费员缴款统计(会计格式)", "Action_BB_SFYJKTJ", "TfrmMZSF_SFYJKTJ", OpenHow::Child);
    b.e("门诊缴款报表›门诊收费员交款汇总表", "Action_TJ_MZSFYJKHZB", "TfrmMZSF_SFYJKHZB", OpenHow::Child);
    b.e("门诊费用变动日报表", "Action_BB_FYBD00", "TfrmMZSF_FYBD00_RBB000", OpenHow::Child).sep();
    b.e("医疗费用申报登记表", "Action_TJ_YLFYSQDJ", "TFrmMZSF_YLFYSBDJB", OpenHow::Child);
    b.e("限额项目费用汇总信息", "Action_BB_XEXMFYHZXX", "TfrmMZSF_XEXMFYHZXX", OpenHow::Child);
    b.e("放化疗检查项目汇总信息", "Action_BB_FHXMFYHZXX", "TfrmMZSF_FHXMFYHZXX", OpenHow::Child);
    b.e("放化疗检查医保结算单", "Action_BB_FHLJCYBJSD", "TfrmMZSF_FHLJCYBJSD", OpenHow::Child);
    b.e("中医特色疗法收入报表", "Action_BB_ZYTSSRBB", "TFrmMZSF_ZYTSSRBB", OpenHow::Child);
    b.e("番禺(居民)医保结算单", "Action_BB_PYJMYBJSD", "TfrmMZSF_PYJMYBJSD", OpenHow::Child);
    // Same action and window as in the statistics menu. findCommand returns the earlier row, so a
    // flag changed here alone is not seen by lookups by name.
    b.e("医疗费用报表(蔚汀医院)", "Action_SF_YBBRYBB", "TFrmMZSF_YBBRYBB", OpenHow::Child);
    b.e("番禺居民(门慢)项目费用汇总信息", "Action_BB_PYJMMMXMFYHZXX", "TfrmMZSF_PYJMMMXMFYHZXX", OpenHow::Child);
    b.e("番禺居民(门特)项目费用汇总信息", "Action_BB_PYJMMTXMFYHZXX", "TfrmMZSF_PYJMMTXMFYHZXX", OpenHow::Child);
    b.menu("窗口(&W)");
    // The three window commands carry neither action nor class; the handler is what tells them
    // apart, and the blank action leaves them without a hint.
    b.e("平    铺", "", "", OpenHow::Special).handler(Handler::Tile);
    b.e("重    叠", "", "", OpenHow::Special).handler(Handler::Cascade);
    b.e("关闭所有窗口", "", "", OpenHow::Special).handler(Handler::CloseAll);
    b.menu("帮助(&H)");
    b.e("计算器", "", "", OpenHow::Special).handler(Handler::Calculator).ownKey("Ctrl+P");
    b.e("医保接口日志", "", "TFrmMZSF_YBJKRZ", OpenHow::Child);
    b.e("帮助内容", "", "", OpenHow::Special).nothing();
    b.e("关于门诊收费...", "", "TfrmAbout", OpenHow::Special).handler(Handler::About).sep();

    // The actions no menu entry carries: they take part in the rights like the others.
    b.action("Action_Help_tool", "辅助工具...", "TfrmMZSF_SqlInput", OpenHow::Modal);
    b.action("Action_XT_PageSetup", "报表纸张设置", "TfrmZYSF_PageSetup", OpenHow::Modal);
    b.action("Action_XT_BBPageSetup", "报表纸张设置", "TfrmZYSF_PageSetup", OpenHow::Modal);
    b.action("Action_CX_PJZFCZCX", "门诊票据作废操作查询", "TFrmMZSF_PJZFCZCX", OpenHow::Child);
    // From here to the end the rows name no window and finish with nothing(): findCommand knows
    // the actions, but there is nothing for them to open. A row that is given a window later has
    // to drop nothing(), since that call sets Special again.
    b.action("Action_LHYKT_JK", "农行一卡通建卡", "", OpenHow::Special).nothing();
    b.action("Action_YKT_DL", "农行一卡通登录", "", OpenHow::Special).nothing();
    b.action("Action_YKT_DJ", "农行一卡通登记", "", OpenHow::Special).nothing();
    b.action("Action_YKT_JS", "农行一卡通结算", "", OpenHow::Special).nothing();
    b.action("Action_YKT_JJ", "一卡通交接班登记", "", OpenHow::Special).nothing();
    b.action("Action_YKT_EXIT", "农行一卡通注销", "", OpenHow::Special).nothing();
    b.action("Action_YKT_RYWH", "一卡通人员维护", "", OpenHow::Special).nothing();
    b.action("Action_FZCXGJ", "辅助查询工具", "", OpenHow::Special).nothing();
    b.action("Action_XT_zidian", "系统字典管理", "", OpenHow::Special).nothing();
    b.action("Action_BR_YJJ", "预交金管理", "", OpenHow::Special).nothing();
    b.action("Action_YKT_GL", "农行一卡通管理", "", OpenHow::Special).nothing();
    b.action("Action_SF_YSGZLTJ", "门诊医生工作量统计(芸二)", "", OpenHow::Special).nothing();
    // rows is a member of b, not a local variable, so a plain return would copy the whole vector;
    // std::move hands its storage over.
    return std::move(b.rows);
}

} // namespace

const std::vector<CommandDef>& commandTable()
{
    // Built once, on the first call, and const from then on. Pointers to its rows, as findCommand
    // gives out, therefore stay valid until the program's statics are destroyed.
    static const std::vector<CommandDef> table = buildTable();
    return table;
}

const QStringList& topLevelMenus()
{
    // These texts, the "&" included, are the same and in the same order as the menu() calls in
    // buildTable. They equal the first entry of a row's menuPath; a menu renamed or added in one
    // place has to be changed in the other, or its rows match no top-level menu.
    static const QStringList menus = {
        QStringLiteral("系统维护(&U)"), QStringLiteral("就诊卡(&K)"), QStringLiteral("预交金(&M)"),
        QStringLiteral("挂号(&V)"),     QStringLiteral("费用管理(&L)"), QStringLiteral("综合(&F)"),
        QStringLiteral("查询(&C)"),     QStringLiteral("统计(&T)"),     QStringLiteral("报表(&B)"),
        QStringLiteral("窗口(&W)"),     QStringLiteral("帮助(&H)"),
    };
    return menus;
}

const CommandDef* findCommand(const QString& action)
{
    // Rights compare action names without case; the first row of an action in two menus answers.
    static const QHash<QString, const CommandDef*> byName = [] {
        QHash<QString, const CommandDef*> h;
        // Taking d by reference matters: &d must be the address of the row in the table, not of a
        // loop copy. Rows without an action are skipped, so an empty name finds nothing. The
        // contains() test keeps the first row; insert() alone would replace it, and
        // Action_SF_YBBRYBB would lead to the report menu instead of the statistics menu.
        for (const CommandDef& d : commandTable())
            if (!d.action.isEmpty() && !h.contains(d.action.toLower()))
                h.insert(d.action.toLower(), &d);
        return h;
    }();
    // Callers must allow for a null result, which means the name is unknown or empty.
    return byName.value(action.toLower(), nullptr);
}

} // namespace his::shell
