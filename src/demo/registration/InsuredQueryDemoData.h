#pragma once

namespace his::db {
class Connection;
}

namespace his::registration {

// 郑保民 (YB966001), insured at 市职工医保, with a numbered registration of 1 November settled that
// day (two items ordered by 医保医师, whose credential is YSZ966001, and a diagnosis): the card
// query, the record sync, the zero-fee registration and the credential re-upload walk him. The
// workstation folder gets the insurance centre's check list of that bill ("医保核对单.xls") and a
// student list ("学生信息.xls") for the person import, whose fee class (SF_DRRYFBBH00) is 2 (公费).
void seedInsuredQueryDemoData(db::Connection& c);

} // namespace his::registration
