// korvalab class: the broker's side of a class, for its admin.
//   korvalab class add-pc NAME [--password-file FILE] [--store FILE]
//   korvalab class add-teacher [--password-file FILE] [--store FILE]
// A login for a PC (or the teacher's, whose name is "teacher") in the broker's
// password file (default /etc/mosquitto/korvalab.passwd) by mosquitto_passwd,
// with a new random password, handed to it on a pipe, never on a command line.
// The password is printed once, or stored in a new file of mode 0600.
#pragma once

namespace korva::share {

// argv[0] is "class". The exit status.
int class_command(int argc, char** argv);

}  // namespace korva::share
