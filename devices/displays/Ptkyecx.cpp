// Stand-in of the card-balance library ptkyecx: getBRKYE(patient id, connection) answers from
// "ptkyecx.ini" beside it.
//
// [BALANCE]
// Answer=...      the answer for every patient (default "1": nothing to tell); "2" followed by a
//                 text makes the program show that text
// <patient id>=.. the answer for that patient
//
// Each call appends "<patient id>|<connection null or set>" to "ptkyecx.log" beside it.

#include "DeviceIni.h"

#include <fstream>
#include <string>

#define PTKYECX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
thread_local std::string g_answer;
}

PTKYECX_EXPORT const char* getBRKYE(const char* patientId, void* connection)
{
    const std::string folder = ickdll::libraryFolder();
    const std::string id = patientId ? patientId : "";
    {
        std::ofstream log(folder + "ptkyecx.log", std::ios::app | std::ios::binary);
        log << id << '|' << (connection ? "set" : "null") << '\n';
    }
    const ickdll::DeviceIni ini(folder + "ptkyecx.ini");
    g_answer = ini.get("BALANCE", id, ini.get("BALANCE", "Answer", "1"));
    return g_answer.c_str();
}
