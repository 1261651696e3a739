"""The project's tests. The end-to-end suites, the setup's suites and the drivers of tools/drivers
import the shared package as tests.e2e, with the source root on the module path."""
