"""The virtual-LAN end-to-end tests (test_*.py, each a suite of its own) and what they share with
the setup's suites (tests/installer) and the demo, benchmark and soak drivers in tools/drivers/:

    constants     group, port, datagram header, mailslots, window classes, messages, command ids
    lan           the simulated PCs (tools/vlan): Wine runs, windows, boxes, addresses, processes
    lancase       a test case on a LAN of its own; programs, Cantivo and echopoint started for a test
    program       a program on a PC: start, wait for its window, end it one of its ways, its trail
    output        a program's output read line by line, or on by a thread; the wait until it settles
    cantivo       Cantivo's stand-in: texts written into echocaster's mailslot, a listening Cantivo
    wire          plain sockets on a PC: a listener on the group and a sender of raw datagrams
    stopwatch     numbered, time-stamped texts and what arrives where (tools/stopwatch)
    settingsfile  echocaster's settings file on a PC
    setups        the setup's configuration, an older setup, the firewall's stand-in

Everything imports the package as tests.e2e, with the source root on the module path: CMake and
the tools set PYTHONPATH to it, and a suite run by hand from the source root as a module has it
(python3 -m tests.e2e.test_x [Class.test_name])."""
