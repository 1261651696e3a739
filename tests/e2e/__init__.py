"""The virtual-LAN end-to-end tests (test_*.py, each a suite of its own) and what they share with
the demo, benchmark and soak drivers in tools/drivers/:

    constants     group, port, datagram header, mailslots, window classes, messages, command ids
    lan           the simulated PCs (tools/vlan): Wine runs, windows, boxes, addresses, processes
    program       a program on a PC: start, wait for its window, end it one of its ways, its trail
    cantivo       Cantivo's stand-in: texts written into echocaster's mailslot, a listening Cantivo
    wire          plain sockets on a PC: a listener on the group and a sender of raw datagrams
    stopwatch     numbered, time-stamped texts and what arrives where (tools/stopwatch)
    settingsfile  echocaster's settings file on a PC
    setups        the setup's configuration, an older setup, the firewall's stand-in

A suite runs as a script (python3 tests/e2e/test_x.py [Class.test_name]); it puts tests/ on the
module path and imports the package as e2e."""
