// Work that a request leaves for after its answer, kept whole whatever the
// web server does to the program once the answer is out.
//
// A web server takes the answer as complete when the program's output
// closes, and may then end the program at once: lighttpd sends it SIGTERM
// within a second; other servers follow with SIGKILL a few seconds later,
// or end its whole process group. So from before the answer is written the
// signals that end a program wait, and the short work that follows the
// answer (a row written) runs in the process that answered, untouched by
// them; the process then ends as it would have, and the waiting signals go
// with it. What may take long (a mail, whose server may keep it waiting) is
// handed to a copy of the process in a session of its own, which ignores
// those signals and is not the process the server ends.
#pragma once

#include <csignal>

class TTrasLaRespuesta {
 public:
  // Holds back SIGTERM, SIGHUP and SIGINT from here on: made before the
  // answer is written, so that no signal falls between answer and work.
  TTrasLaRespuesta();
  TTrasLaRespuesta(const TTrasLaRespuesta&) = delete;
  TTrasLaRespuesta& operator=(const TTrasLaRespuesta&) = delete;

  // Once the answer is written: the program's input, output and error go to
  // /dev/null, so that the web server sees the answer end and nothing more
  // reaches the client.
  void CierraSalida();

  enum class Proceso { Copia, Original, SinCopia };
  // Makes the copy that does the long work: answers Copia in the copy (out
  // of the web server's process group, its signals ignored), Original in the
  // process that answered, and SinCopia when no copy could be made (the
  // system's error code in `error`; the work then runs here, still shielded
  // from the signals held back). The copy shares everything the process
  // holds, its database connection too: it must use none of it and end with
  // _exit, freeing and closing nothing.
  Proceso Desprende(int& error);
};
