"""The setup under Wine, on virtual LANs (test_setup_*.py, each a suite of its own, sharing
setupcase), and the check of the shipped executables' imports (test_imports.py)."""
